/*
 * Wraps a QTimer that is started or stopped again whenever the enabled flag or the interval
 * changes, and hands its ticks to OnTimer.
 */
#pragma once
// A periodic event on the window thread.

#include "platform/Events.h"

#include <QObject>
#include <QTimer>

class TTimer : public QObject, public TObject {
public:
    explicit TTimer(QObject* owner);

    int Interval() const { return timer.interval(); }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);

    TNotifyEvent OnTimer;

private:
    void Update();

    QTimer timer;
    bool enabled = true;
};
