#include "components/application/EventDoor.h"

#include "components/application/Events.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

TEventDoor* current = nullptr;

static_assert([] {
    for (int i = 0; i < int(std::size(TEventDoor::kRules)); ++i)
        if (static_cast<int>(TEventDoor::kRules[i].kind) != i)
            return false;
    return true;
}(), "the rules are listed in the order of the kinds");

TEventDoor::Kind KindOf(TEventSource source)
{
    switch (source) {
    case TEventSource::User:
        return TEventDoor::Kind::UserInput;
    case TEventSource::Request:
        return TEventDoor::Kind::Request;
    case TEventSource::Background:
        break;
    }
    return TEventDoor::Kind::Background;
}

// The user's presses, releases, keys, wheel and touches: what a busy program would leave in
// the window system's queue.
bool IsUserInput(QEvent::Type type)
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

} // namespace

// The user's presses, releases and keys wait while a handler waits for a device, as they would
// in the window system's queue if the program were busy, and also while requests that came
// before them wait for their turn, so that everything keeps the order it came in. Everything
// else (painting, a request to close the window, the window system's own messages) goes on.
class THeldInputFilter : public QObject {
public:
    explicit THeldInputFilter(TEventDoor& owner) : door(owner) {}

    // Input reaches a top-level window first, which passes it on to its widgets; it is held
    // there, and handed to that window again when its turn comes.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event == door.passing || !receiver->isWindowType() || !door.HoldingInput())
            return false;
        if (event->type() == QEvent::MouseMove)
            return true;   // the pointer's travel meanwhile is of no use afterwards
        if (!IsUserInput(event->type()))
            return false;
        Hold(receiver, *event);
        return true;
    }

private:
    void Hold(QObject* receiver, const QEvent& event)
    {
        const bool toModal = QGuiApplication::modalWindow() &&
                             receiver == QGuiApplication::modalWindow();
        auto held = std::shared_ptr<QEvent>(event.clone());
        door.Queue(toModal ? TEventDoor::Kind::HeldModalInput : TEventDoor::Kind::HeldInput,
                   [&door = door, target = QPointer<QObject>(receiver), held] {
                       door.DeliverHeld(target, held.get());
                   });
    }

    TEventDoor& door;
};

TEventDoor::TEventDoor()
{
    current = this;
}

TEventDoor::~TEventDoor()
{
    if (inputFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(inputFilter.get());
    if (current == this)
        current = nullptr;
}

TEventDoor* TEventDoor::Current()
{
    return current;
}

TEventDoor::State TEventDoor::Now() const
{
    if (waits > 0)
        return State::Waiting;
    if (!modalOwners.empty() && (handlers == 0 || modalOwners.back() == handlers))
        return State::Modal;
    return handlers == 0 ? State::Idle : State::Busy;
}

bool TEventDoor::Queued(Line line) const
{
    return std::any_of(queue.begin(), queue.end(),
                       [line](const Item& item) { return RuleOf(item.kind).line == line; });
}

bool TEventDoor::MayRunNow(TEventSource source) const
{
    const Kind kind = KindOf(source);
    const Line line = RuleOf(kind).line;
    return Admits(kind, Now()) && (line == Line::None || !Queued(line));
}

bool TEventDoor::Enter(TEventSource source, std::function<void()> call, QObject* owner)
{
    if (MayRunNow(source))
        return Run(call);
    Queue(source == TEventSource::Background ? Kind::Background : Kind::Request,
          [this, call = std::move(call), owned = owner != nullptr, owner = QPointer<QObject>(owner)] {
              if (!owned || owner)
                  Run(call);
          });
    return true;
}

bool TEventDoor::Run(const std::function<void()>& call)
{
    HandlerBegins();
    bool ran = true;
    try {
        call();
        NoteHandlerRan();
    } catch (...) {
        NoteHandlerRan();
        HandleEventException();
        ran = false;
    }
    HandlerEnds();
    return ran;
}

void TEventDoor::Queue(Kind kind, std::function<void()> call)
{
    queue.push_back({kind, std::move(call)});
    UpdateInputFilter();
    PostDrain();
}

// The first item of its line in the queue whose kind the door admits now.
TEventDoor::Item* TEventDoor::NextAdmitted()
{
    const State state = Now();
    std::vector<Line> blocked;
    for (Item& item : queue) {
        const Line line = RuleOf(item.kind).line;
        if (std::find(blocked.begin(), blocked.end(), line) != blocked.end())
            continue;
        if (Admits(item.kind, state))
            return &item;
        blocked.push_back(line);
    }
    return nullptr;
}

void TEventDoor::PostDrain()
{
    if (drainPosted || queue.empty() || !QCoreApplication::instance())
        return;
    drainPosted = true;
    QMetaObject::invokeMethod(&context, [this] { Drain(); }, Qt::QueuedConnection);
}

void TEventDoor::Drain()
{
    drainPosted = false;
    while (Item* next = NextAdmitted()) {
        const auto at = queue.begin() + (next - &queue.front());
        std::function<void()> call = std::move(at->call);
        queue.erase(at);
        call();
    }
    UpdateInputFilter();
}

bool TEventDoor::HoldingInput() const
{
    return waits > 0 || (Queued(Line::Arrival) && Admits(Kind::Request, Now()));
}

// The held event is handed to its window again, past the filter (which the handler it starts
// may remove, when nothing else waits).
void TEventDoor::DeliverHeld(QObject* receiver, QEvent* event)
{
    if (!receiver)
        return;
    QEvent* outer = passing;
    passing = event;
    QCoreApplication::sendEvent(receiver, event);
    passing = outer;
}

// The filter is there only while something may have to be held.
void TEventDoor::UpdateInputFilter()
{
    const bool needed = waits > 0 || !queue.empty();
    if (needed == bool(inputFilter) || !QCoreApplication::instance())
        return;
    if (needed) {
        inputFilter = std::make_unique<THeldInputFilter>(*this);
        QCoreApplication::instance()->installEventFilter(inputFilter.get());
    } else {
        inputFilter.reset();
    }
}

void TEventDoor::HandlerBegins()
{
    const State state = Now();
    if (state == State::Busy || state == State::Waiting)
        NoteViolation();
    ++handlers;
}

void TEventDoor::HandlerEnds()
{
    --handlers;
    PostDrain();
}

void TEventDoor::NoteViolation()
{
    ++violations;
    std::fprintf(stderr, "sequora: a handler ran inside another handler\n");
    if (std::getenv("SEQUORA_STRICT_EVENTS"))
        std::abort();
}

void TEventDoor::BeginWait()
{
    ++waits;
    UpdateInputFilter();
}

// What waited runs after the handler that waited has returned, as it would have without the
// wait.
void TEventDoor::EndWait()
{
    if (--waits > 0)
        return;
    PostDrain();
    UpdateInputFilter();
}

void TEventDoor::OpenModal()
{
    modalOwners.push_back(handlers);
}

void TEventDoor::CloseModal()
{
    modalOwners.pop_back();
    PostDrain();
}

void TEventDoor::Listen(const std::function<void()>* heard)
{
    listeners.push_back(heard);
}

void TEventDoor::StopListening(const std::function<void()>* heard)
{
    std::erase(listeners, heard);
}

// Many handlers in a row (the position timer while a clip plays) are told as one.
void TEventDoor::NoteHandlerRan()
{
    if (listeners.empty() || listenersPosted || !QCoreApplication::instance())
        return;
    listenersPosted = true;
    QMetaObject::invokeMethod(&context, [this] {
        listenersPosted = false;
        // A listener may end another, or itself, while it is told.
        const auto told = listeners;
        for (const auto* listener : told) {
            if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
                (*listener)();
        }
    }, Qt::QueuedConnection);
}
