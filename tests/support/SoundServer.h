#pragma once
// The test run's sound server as pactl sees it, and waiting on the event loop.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <utility>

QString Pactl(const QStringList& arguments);
// The raw volumes of the default sink's two channels.
std::pair<long, long> SinkVolume();
void SetSinkVolume(long left, long right);
bool SinkMuted();
void SetSinkMuted(bool muted);

// Runs the event loop until `done` holds or `ms` have passed; true when it held.
template <class Condition>
bool PumpUntil(Condition done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
