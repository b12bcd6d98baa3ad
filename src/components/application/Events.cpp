#include "components/application/Events.h"

#include "components/application/EventDoor.h"

// Each of these goes through the application's door. Without one (before the application
// object is made, or after it is gone) there is nothing to wait for: a handler runs at once.

TEventHold::TEventHold()
{
    if (TEventDoor* door = TEventDoor::Current())
        door->BeginWait();
}

TEventHold::~TEventHold()
{
    if (TEventDoor* door = TEventDoor::Current())
        door->EndWait();
}

TModalScope::TModalScope()
{
    if (TEventDoor* door = TEventDoor::Current())
        door->OpenModal();
}

TModalScope::~TModalScope()
{
    if (TEventDoor* door = TEventDoor::Current())
        door->CloseModal();
}

namespace EventDoor {

bool MayRunNow(TEventSource source)
{
    const TEventDoor* door = TEventDoor::Current();
    return !door || door->MayRunNow(source);
}

bool Enter(TEventSource source, std::function<void()> call, QObject* owner)
{
    if (TEventDoor* door = TEventDoor::Current())
        return door->Enter(source, std::move(call), owner);
    return Run(call);
}

bool Run(const std::function<void()>& call)
{
    if (TEventDoor* door = TEventDoor::Current())
        return door->Run(call);
    try {
        call();
        return true;
    } catch (...) {
        HandleEventException();
        return false;
    }
}

QObject* OwnerOf(TObject* sender)
{
    return dynamic_cast<QObject*>(sender);
}

} // namespace EventDoor

THandlersRanListener::THandlersRanListener(std::function<void()> heardCall) : heard(std::move(heardCall))
{
    if (TEventDoor* door = TEventDoor::Current())
        door->Listen(&heard);
}

THandlersRanListener::~THandlersRanListener()
{
    if (TEventDoor* door = TEventDoor::Current())
        door->StopListening(&heard);
}

void NoteHandlerRan()
{
    if (TEventDoor* door = TEventDoor::Current())
        door->NoteHandlerRan();
}
