#include "platform/Timer.h"

TTimer::TTimer(QObject* owner) : QObject(owner)
{
    timer.setInterval(1000);
    // A tick that falls while a device waits for its engine is skipped, as a busy system skips
    // timer messages; it is not kept for later like other events.
    QObject::connect(&timer, &QTimer::timeout, this, [this] {
        if (!TEventHold::Active())
            RaiseEvent(OnTimer, this);
    });
    Update();
}

void TTimer::SetInterval(int milliseconds)
{
    timer.setInterval(milliseconds);
    Update();
}

void TTimer::SetEnabled(bool value)
{
    enabled = value;
    Update();
}

// Like its model, the timer runs while it is enabled and has an interval, whether or not a
// handler is bound.
void TTimer::Update()
{
    if (enabled && timer.interval() > 0)
        timer.start();
    else
        timer.stop();
}
