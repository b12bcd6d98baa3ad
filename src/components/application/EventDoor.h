#pragma once
// The one door every handler goes through, owned by the application object. Handlers run one
// at a time, each to its end, on the window thread; what may not run yet waits in one queue
// and runs in its turn. The rule of the door is the table below; everything else here keeps
// the state that the table reads.

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class THeldInputFilter;
enum class TEventSource;

class TEventDoor {
public:
    // What comes to the door.
    enum class Kind {
        UserInput,        // the window's own mouse and keys, as the window system delivers them
        Request,          // a request from outside the window's input (TEventSource::Request)
        HeldInput,        // the user's input held for a window behind no modal dialog
        HeldModalInput,   // the user's input held for the modal dialog that is open
        Background,       // the position timer, the player's notify, the mixer's change
    };
    // What the door sees at a moment.
    enum class State {
        Idle,      // no handler runs and no modal dialog is open
        Modal,     // a modal dialog is open, shown by the innermost running handler (or by none)
        Busy,      // a handler runs, and no modal dialog of its own is open
        Waiting,   // a handler waits for a device or a helper thread (TEventHold)
    };
    // Items that wait keep the order they came in within their line: a request never passes
    // the user's input held before it, nor held input a request.
    enum class Line { None, Arrival, ModalInput, Background };

    struct Rule {
        Kind kind;
        Line line;
        bool idle;    // runs while the door is Idle
        bool modal;   // runs behind a modal dialog (Modal)
    };
    // The admission rule. Nothing runs while the door is Busy or Waiting.
    static constexpr Rule kRules[] = {
        //  kind                  line              Idle   Modal
        {Kind::UserInput,       Line::None,       true,  true},
        {Kind::Request,         Line::Arrival,    true,  false},
        {Kind::HeldInput,       Line::Arrival,    true,  false},
        {Kind::HeldModalInput,  Line::ModalInput, true,  true},
        {Kind::Background,      Line::Background, true,  true},
    };
    static constexpr const Rule& RuleOf(Kind kind) { return kRules[static_cast<int>(kind)]; }
    static constexpr bool Admits(Kind kind, State state)
    {
        return (state == State::Idle && RuleOf(kind).idle) ||
               (state == State::Modal && RuleOf(kind).modal);
    }

    TEventDoor();
    ~TEventDoor();
    TEventDoor(const TEventDoor&) = delete;
    TEventDoor& operator=(const TEventDoor&) = delete;

    // The door of the application object, or null before it is made and after it is gone.
    static TEventDoor* Current();

    State Now() const;
    // Whether a handler from this source may run at this moment: the door admits it and nothing
    // in its line waits ahead of it.
    bool MayRunNow(TEventSource source) const;
    // Runs the call as a handler now when it may; keeps it in the queue otherwise, for as long
    // as its owner lives (a call without one is always run). Returns false when it ran and
    // failed.
    bool Enter(TEventSource source, std::function<void()> call, QObject* owner);
    // Runs the call as a handler: an exception that escapes it is shown in the default error
    // box (while the handler still counts as running, so that no request runs behind the box)
    // and goes no further. Returns false when the call failed.
    bool Run(const std::function<void()>& call);

    // A wait for a device begins and ends (TEventHold); a modal loop opens and closes
    // (TModalScope).
    void BeginWait();
    void EndWait();
    void OpenModal();
    void CloseModal();

    // What follows the window's state from outside is told after handlers have run, handlers
    // that run in a row as one (THandlersRanListener).
    void Listen(const std::function<void()>* heard);
    void StopListening(const std::function<void()>* heard);
    void NoteHandlerRan();

private:
    friend class THeldInputFilter;
    friend struct EventDoorProbe;

    struct Item {
        Kind kind;
        std::function<void()> call;
    };

    bool Queued(Line line) const;
    void Queue(Kind kind, std::function<void()> call);
    Item* NextAdmitted();
    void PostDrain();
    void Drain();
    // Whether the user's input is held now rather than delivered.
    bool HoldingInput() const;
    void DeliverHeld(QObject* receiver, QEvent* event);
    void UpdateInputFilter();
    void HandlerBegins();
    void HandlerEnds();
    void NoteViolation();

    int waits = 0;                  // waits in progress
    int handlers = 0;               // handlers running, the innermost last
    std::vector<int> modalOwners;   // for each open modal loop, the handlers running when it began
    std::deque<Item> queue;
    bool drainPosted = false;
    int violations = 0;             // handlers that ran inside another against the rules
    std::unique_ptr<THeldInputFilter> inputFilter;   // there only while input may be held
    std::vector<const std::function<void()>*> listeners;
    bool listenersPosted = false;
    QEvent* passing = nullptr;      // the held event being handed back to its window
    QObject context;                // what posted drains and notes run on; they die with it
};
