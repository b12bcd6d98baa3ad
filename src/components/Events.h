#pragma once
// Event slots of the components and the one guard every event goes through.

#include "components/DefaultErrorBox.h"

#include <functional>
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

// While a device waits for its engine, the window keeps painting, but no handler runs: every
// event raised meanwhile is kept and raised again, in the order it came, once the last wait is
// over. So a handler that waits never finds another handler run inside it.
class TEventHold {
public:
    TEventHold();
    ~TEventHold();
    TEventHold(const TEventHold&) = delete;
    TEventHold& operator=(const TEventHold&) = delete;

    static bool Active();
    // Keeps a call until the last hold ends.
    static void Defer(std::function<void()> call);
    // Runs the call now, or keeps it until the last hold ends when one is on.
    static void RunOrDefer(std::function<void()> call);
};

// Whatever follows the window's state from outside (the desktop's media controls) is told,
// through the event queue, after handlers have run, instead of polling: every change of state
// the program makes comes from a handler. One listener at a time; null removes it.
void SetHandlersRanListener(std::function<void()> listener);
void NoteHandlerRan();

// Calls an event's handler, if one is bound. An exception that escapes it is shown in the
// default error box and goes no further, so nothing ever crosses the event loop. Returns false
// when the handler failed, so that a component can skip its own handling of that event.
template <class Slot, class... Args>
bool RaiseEvent(const Slot& slot, Args&&... args)
{
    if (!slot)
        return true;
    if (TEventHold::Active()) {
        TEventHold::Defer([slot, ... kept = std::decay_t<Args>(args)] { RaiseEvent(slot, kept...); });
        return true;
    }
    try {
        slot(std::forward<Args>(args)...);
        NoteHandlerRan();
        return true;
    } catch (...) {
        NoteHandlerRan();
        HandleEventException();
        return false;
    }
}
