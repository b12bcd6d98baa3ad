#pragma once
// A periodic event on the window thread.

#include "components/application/Events.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TTimer : public QObject, public TObject {
public:
    explicit TTimer(QObject* owner);

    int Interval() const { return interval; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);

    // While its handler would find nothing to do, the timer can sleep: it stays enabled but
    // does not wake the program. Its ticks keep their rhythm: the first tick after waking
    // falls where it would have fallen had the timer run on.
    void SetSleeping(bool value);
    bool Sleeping() const { return sleeping; }

    TNotifyEvent OnTimer;

private:
    void Restart();
    void Update();
    void Tick();

    QTimer timer;
    QElapsedTimer rhythm;   // ticks fall on whole intervals from here
    int interval = 1000;
    bool enabled = true;
    bool sleeping = false;
};
