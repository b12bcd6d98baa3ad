#include "platform/Timer.h"

TTimer::TTimer(QObject* owner) : QObject(owner)
{
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { RaiseEvent(OnTimer, this); });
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
