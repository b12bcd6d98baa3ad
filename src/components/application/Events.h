#pragma once
// Event slots of the components and the one guard every event goes through.

#include "components/application/DefaultErrorBox.h"

#include <functional>

class QObject;
#include <type_traits>

// Every component and form is a TObject, so that a handler can be handed its sender.
class TObject {
public:
    virtual ~TObject() = default;
};

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Shift, Alt, Ctrl and the mouse buttons held while an event happens.
using TShiftState = unsigned;
namespace Shift {
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16,
                      ssMiddle = 32, ssDouble = 64;
}

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Where an event comes from decides when its handler may run. Handlers run one at a time, each
// to its end, on the window thread; none ever runs inside another, except what the window's
// design lets in behind a modal dialog or message box.
enum class TEventSource {
    // The window's own mouse and keys, as the window system delivers them (and the window's
    // own activation): a modal dialog's controls run inside the handler that showed it.
    User,
    // Requests from outside the window's input: the desktop's media controls, key bindings and
    // media keys, the video window's keys, drops, files from a later launch. They wait until no
    // handler runs, no wait is in progress and no modal dialog is open.
    Request,
    // The position timer, the player's notify and the mixer's change: they also arrive behind a
    // modal dialog or message box, but never inside a wait.
    Background,
};

// While a device waits for its engine, the window keeps painting, but no handler runs: the
// user's presses and keys and every event raised meanwhile join one queue, in the order they
// came, and run once the handler that waited has returned.
class TEventHold {
public:
    TEventHold();
    ~TEventHold();
    TEventHold(const TEventHold&) = delete;
    TEventHold& operator=(const TEventHold&) = delete;
};

// Marks a modal dialog or message box running its own loop: behind it, only background events
// run; requests wait for it to close.
class TModalScope {
public:
    TModalScope();
    ~TModalScope();
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;
};

// The one door every handler goes through (TEventDoor, which the application object owns).
namespace EventDoor {
// Whether a handler from this source may run at this moment: the door admits it and nothing
// of its kind waits ahead of it in the queue.
bool MayRunNow(TEventSource source);
// Runs the call as a handler now when it may; keeps it in the queue otherwise, for as long as
// its owner lives (a call without one is always run). Returns false when it ran and failed.
bool Enter(TEventSource source, std::function<void()> call, QObject* owner = nullptr);
// Runs the call as a handler: an exception that escapes it is shown in the default error box
// (while the handler still counts as running, so that no request runs behind the box) and
// goes no further. Returns false when the call failed.
// A handler that runs inside another against the rules is reported on standard error; with
// SEQUORA_STRICT_EVENTS set in the environment, it aborts the program.
bool Run(const std::function<void()>& call);
} // namespace EventDoor

// Whatever follows the window's state from outside (the desktop's media controls) is told,
// through the event queue, after handlers have run, instead of polling: every change of state
// the program makes comes from a handler. Any number may follow, each for as long as its
// listener lives; handlers that run in a row are told as one.
class THandlersRanListener {
public:
    explicit THandlersRanListener(std::function<void()> heard);
    ~THandlersRanListener();
    THandlersRanListener(const THandlersRanListener&) = delete;
    THandlersRanListener& operator=(const THandlersRanListener&) = delete;

private:
    const std::function<void()> heard;
};
void NoteHandlerRan();

namespace EventDoor {
// The component that raises an event, when it is one: an event kept for later is dropped
// if its component is gone by then.
QObject* OwnerOf(TObject* sender);
template <class First, class... Rest>
QObject* OwnerOf(First&& first, Rest&&...)
{
    if constexpr (std::is_convertible_v<First, TObject*>)
        return OwnerOf(static_cast<TObject*>(first));
    return nullptr;
}
inline QObject* OwnerOf() { return nullptr; }
} // namespace EventDoor

// Calls an event's handler, if one is bound, through the door: now, or in its turn. Returns
// false when the handler ran and failed, so that a component can skip its own handling of
// that event.
template <class Slot, class... Args>
bool RaiseEventFrom(TEventSource source, const Slot& slot, Args&&... args)
{
    if (!slot)
        return true;
    if (!EventDoor::MayRunNow(source))
        return EventDoor::Enter(source, [slot, ... kept = std::decay_t<Args>(args)] { slot(kept...); },
                                EventDoor::OwnerOf(args...));
    return EventDoor::Run([&] { slot(std::forward<Args>(args)...); });
}

// An event of the user's own mouse and keys.
template <class Slot, class... Args>
bool RaiseEvent(const Slot& slot, Args&&... args)
{
    return RaiseEventFrom(TEventSource::User, slot, std::forward<Args>(args)...);
}
