#pragma once
// What the tests read of the event door, beyond what the program sees of it.

#include "components/application/EventDoor.h"

struct EventDoorProbe {
    // Handlers that ran inside another handler against the rules since the door was made.
    static int Violations() { return TEventDoor::Current() ? TEventDoor::Current()->violations : 0; }
    // Whether a handler waits for a device or a helper thread at this moment.
    static bool Waiting() { return TEventDoor::Current() && TEventDoor::Current()->waits > 0; }
};
