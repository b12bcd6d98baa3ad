#include "components/application/Events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What a waiting item is, which decides when its turn comes.
enum class ItemKind {
    Request,      // a request, or the user's input held for a window behind no modal dialog
    Background,   // the timer, the player's notify, the mixer's change
    ModalInput,   // the user's input held for the modal dialog that is open
};

struct Item {
    ItemKind kind;
    std::function<void()> call;
};

// The state of the door, on the window thread only.
struct DoorState {
    int holds = 0;                 // waits in progress
    int handlers = 0;              // handlers running, the innermost last
    std::vector<int> modalOwners;  // for each open modal loop, the handlers running when it began
    std::deque<Item> queue;
    bool drainPosted = false;
    int violations = 0;
};

DoorState door;

// A modal dialog or message box is open, shown by the innermost running handler (or by
// nobody, when it was shown outside any handler): what runs behind it runs at its level.
bool AtModalLevel()
{
    return !door.modalOwners.empty() && door.modalOwners.back() == door.handlers;
}

bool Admitted(ItemKind kind)
{
    if (door.holds > 0)
        return false;
    switch (kind) {
    case ItemKind::Request:
        return door.handlers == 0 && door.modalOwners.empty();
    case ItemKind::Background:
    case ItemKind::ModalInput:
        return door.handlers == 0 || AtModalLevel();
    }
    return false;
}

bool Waiting(ItemKind kind)
{
    for (const Item& item : door.queue)
        if (item.kind == kind)
            return true;
    return false;
}

void Drain();

void PostDrain()
{
    if (door.drainPosted || door.queue.empty() || !QCoreApplication::instance())
        return;
    door.drainPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &Drain, Qt::QueuedConnection);
}

// The next item whose turn has come: the first of its kind in the queue, admitted now.
std::optional<Item> TakeNext()
{
    bool blocked[3] = {false, false, false};
    for (auto it = door.queue.begin(); it != door.queue.end(); ++it) {
        auto& kindBlocked = blocked[static_cast<int>(it->kind)];
        if (kindBlocked)
            continue;
        if (!Admitted(it->kind)) {
            kindBlocked = true;
            continue;
        }
        Item item = std::move(*it);
        door.queue.erase(it);
        return item;
    }
    return std::nullopt;
}

void UpdateHeldInput();

void Drain()
{
    door.drainPosted = false;
    while (std::optional<Item> item = TakeNext())
        item->call();
    UpdateHeldInput();
}

void NoteViolation()
{
    ++door.violations;
    std::fprintf(stderr, "sequora: a handler ran inside another handler\n");
    if (std::getenv("SEQUORA_STRICT_EVENTS"))
        std::abort();
}

// The user's presses, releases and keys wait while a handler waits for a device, as they would
// in the window system's queue if the program were busy, and also while requests that came
// before them wait for their turn, so that everything keeps the order it came in. Everything
// else (painting, a request to close the window, the window system's own messages) goes on.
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

    static bool Holding()
    {
        return door.holds > 0 || (Waiting(ItemKind::Request) && Admitted(ItemKind::Request));
    }

    // Input reaches a top-level window first, which passes it on to its widgets; it is
    // kept there, and handed to that window again when its turn comes.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event == passing || !receiver->isWindowType() || !Holding())
            return false;
        if (event->type() == QEvent::MouseMove)
            return true;   // the pointer's travel meanwhile is of no use afterwards
        if (!Held(event->type()))
            return false;
        Keep(receiver, *event);
        return true;
    }

private:
    static void Keep(QObject* receiver, const QEvent& event)
    {
        const bool toModal = QGuiApplication::modalWindow() &&
                             receiver == QGuiApplication::modalWindow();
        auto kept = std::shared_ptr<QEvent>(event.clone());
        door.queue.push_back({toModal ? ItemKind::ModalInput : ItemKind::Request,
                              [target = QPointer<QObject>(receiver), kept] { Deliver(target, kept.get()); }});
        PostDrain();
    }

    static void Deliver(QObject* receiver, QEvent* event)
    {
        if (!receiver)
            return;
        QEvent* outer = passing;
        passing = event;
        QCoreApplication::sendEvent(receiver, event);
        passing = outer;
    }

    static inline QEvent* passing = nullptr;   // the kept event being handed back
};

std::unique_ptr<HeldInput> heldInput;

// The filter is there only while something may have to be held.
void UpdateHeldInput()
{
    const bool needed = door.holds > 0 || !door.queue.empty();
    if (needed == bool(heldInput) || !QCoreApplication::instance())
        return;
    if (needed) {
        heldInput = std::make_unique<HeldInput>();
        QCoreApplication::instance()->installEventFilter(heldInput.get());
    } else {
        heldInput.reset();
    }
}

// One handler running, for as long as it lives.
class HandlerScope {
public:
    HandlerScope()
    {
        if (door.holds > 0 || (door.handlers > 0 && !AtModalLevel()))
            NoteViolation();
        ++door.handlers;
    }
    ~HandlerScope()
    {
        --door.handlers;
        PostDrain();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// What each listener calls, for as long as it lives.
std::vector<const std::function<void()>*> handlersRanListeners;
bool handlersRanPosted = false;

} // namespace

TEventHold::TEventHold()
{
    ++door.holds;
    UpdateHeldInput();
}

// What waited runs after the handler that waited has returned, as it would have without the
// wait.
TEventHold::~TEventHold()
{
    if (--door.holds > 0)
        return;
    PostDrain();
    UpdateHeldInput();
}

bool TEventHold::Active()
{
    return door.holds > 0;
}

TModalScope::TModalScope()
{
    door.modalOwners.push_back(door.handlers);
}

TModalScope::~TModalScope()
{
    door.modalOwners.pop_back();
    PostDrain();
}

namespace EventDoor {

bool MayRunNow(TEventSource source)
{
    switch (source) {
    case TEventSource::User:
        return Admitted(ItemKind::Background);
    case TEventSource::Request:
        return Admitted(ItemKind::Request) && !Waiting(ItemKind::Request);
    case TEventSource::Background:
        return Admitted(ItemKind::Background) && !Waiting(ItemKind::Background);
    }
    return false;
}

bool Enter(TEventSource source, std::function<void()> call, QObject* owner)
{
    if (MayRunNow(source))
        return Run(call);
    door.queue.push_back({source == TEventSource::Background ? ItemKind::Background : ItemKind::Request,
                          [call = std::move(call), owned = owner != nullptr, owner = QPointer<QObject>(owner)] {
                              if (!owned || owner)
                                  Run(call);
                          }});
    UpdateHeldInput();
    PostDrain();
    return true;
}

bool Run(const std::function<void()>& call)
{
    const HandlerScope running;
    try {
        call();
        NoteHandlerRan();
        return true;
    } catch (...) {
        NoteHandlerRan();
        HandleEventException();
        return false;
    }
}

QObject* OwnerOf(TObject* sender)
{
    return dynamic_cast<QObject*>(sender);
}

int Violations()
{
    return door.violations;
}

} // namespace EventDoor

THandlersRanListener::THandlersRanListener(std::function<void()> heardCall) : heard(std::move(heardCall))
{
    handlersRanListeners.push_back(&heard);
}

THandlersRanListener::~THandlersRanListener()
{
    std::erase(handlersRanListeners, &heard);
}

// Many handlers in a row (the position timer while a clip plays) are told as one.
void NoteHandlerRan()
{
    if (handlersRanListeners.empty() || handlersRanPosted || !QCoreApplication::instance())
        return;
    handlersRanPosted = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
        handlersRanPosted = false;
        // A listener may end another, or itself, while it is told.
        const auto told = handlersRanListeners;
        for (const auto* listener : told) {
            if (std::find(handlersRanListeners.begin(), handlersRanListeners.end(), listener) != handlersRanListeners.end())
                (*listener)();
        }
    }, Qt::QueuedConnection);
}
