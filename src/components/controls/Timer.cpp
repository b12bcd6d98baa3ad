#include "components/controls/Timer.h"

TTimer::TTimer(QObject* owner) : QObject(owner)
{
    QObject::connect(&timer, &QTimer::timeout, this, [this] { Tick(); });
    Restart();
}

void TTimer::SetInterval(int milliseconds)
{
    if (milliseconds == interval)
        return;
    interval = milliseconds;
    Restart();
}

void TTimer::SetEnabled(bool value)
{
    if (value == enabled)
        return;
    enabled = value;
    Restart();
}

void TTimer::SetSleeping(bool value)
{
    if (value == sleeping)
        return;
    sleeping = value;
    Update();
}

// Like its model, the timer runs while it is enabled and has an interval, whether or not a
// handler is bound; a new interval or a new start begins a new rhythm.
void TTimer::Restart()
{
    rhythm.start();
    Update();
}

void TTimer::Update()
{
    if (!enabled || interval <= 0 || sleeping) {
        timer.stop();
        return;
    }
    // Waking between two ticks: the next one comes when the rhythm says.
    const qint64 sinceTick = rhythm.elapsed() % interval;
    timer.start(static_cast<int>(sinceTick == 0 ? interval : interval - sinceTick));
}

void TTimer::Tick()
{
    if (timer.interval() != interval)
        timer.start(interval);
    // A tick that falls while a device waits for its engine (or while a handler runs a loop
    // of its own that is not a modal dialog's) is skipped, as a busy system skips timer
    // messages; it is not kept for later like other events.
    if (EventDoor::MayRunNow(TEventSource::Background))
        RaiseEventFrom(TEventSource::Background, OnTimer, this);
}
