#include "components/Events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <memory>
#include <vector>

namespace {

int holds = 0;

std::vector<std::function<void()>>& Deferred()
{
    static std::vector<std::function<void()>> calls;
    return calls;
}

// The user's presses, releases and keys during a hold wait until it is over, as they would
// in the window system's queue if the program were busy. Everything else (painting, a
// request to close the window, the window system's own messages) goes on meanwhile.
class HeldInput : public QObject {
public:
    static bool Held(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
        }
    }

    // Input reaches a top-level window first, which passes it on to its widgets; it is
    // kept there, and given back to that window once the hold is over.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!receiver->isWindowType())
            return false;
        if (event->type() == QEvent::MouseMove)
            return true;   // the pointer's travel meanwhile is of no use afterwards
        if (!Held(event->type()))
            return false;
        kept.push_back({receiver, std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

    void GiveBack()
    {
        for (auto& [receiver, event] : kept)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
        kept.clear();
    }

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> kept;
};

std::unique_ptr<HeldInput> heldInput;

std::function<void()> handlersRanListener;
bool handlersRanPosted = false;

} // namespace

TEventHold::TEventHold()
{
    if (holds++ == 0 && QCoreApplication::instance()) {
        heldInput = std::make_unique<HeldInput>();
        QCoreApplication::instance()->installEventFilter(heldInput.get());
    }
}

// The kept calls go back through the event queue, so they run after the handler that waited
// has returned, as they would have without the wait.
TEventHold::~TEventHold()
{
    if (--holds > 0)
        return;
    std::unique_ptr<HeldInput> input = std::move(heldInput);
    std::vector<std::function<void()>> calls;
    calls.swap(Deferred());
    for (auto& call : calls)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(call), Qt::QueuedConnection);
    if (input)
        input->GiveBack();
}

bool TEventHold::Active()
{
    return holds > 0;
}

void TEventHold::Defer(std::function<void()> call)
{
    Deferred().push_back(std::move(call));
}

void TEventHold::RunOrDefer(std::function<void()> call)
{
    if (Active())
        Defer(std::move(call));
    else
        call();
}

void SetHandlersRanListener(std::function<void()> listener)
{
    handlersRanListener = std::move(listener);
}

// Many handlers in a row (the position timer while a clip plays) are told as one.
void NoteHandlerRan()
{
    if (!handlersRanListener || handlersRanPosted || !QCoreApplication::instance())
        return;
    handlersRanPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
        handlersRanPosted = false;
        if (handlersRanListener)
            handlersRanListener();
    }, Qt::QueuedConnection);
}
