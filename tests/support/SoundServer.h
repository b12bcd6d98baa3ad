#pragma once
// The test run's sound server as pactl sees it.

#include <QString>
#include <QStringList>
#include <utility>

QString Pactl(const QStringList& arguments);
// The raw volumes of the default sink's two channels.
std::pair<long, long> SinkVolume();
void SetSinkVolume(long left, long right);
bool SinkMuted();
void SetSinkMuted(bool muted);
