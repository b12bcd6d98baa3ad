/*
 * Runs pactl once for each query or change and picks the answer out of its text output. A failed
 * run is recorded as a test failure without throwing, so callers go on with whatever text came
 * back.
 */
#include "SoundServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

QString Pactl(const QStringList& arguments)
{
    QProcess pactl;
    pactl.start("pactl", arguments);
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0)
        ADD_FAILURE() << "pactl " << arguments.join(' ').toStdString() << " failed: "
                      << pactl.readAllStandardError().toStdString();
    return QString::fromUtf8(pactl.readAllStandardOutput());
}

// The raw volumes of the default sink's two channels.
std::pair<long, long> SinkVolume()
{
    const QString text = Pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    // From "front-left: 30000 / 46%" this takes left and 30000, the raw number before the
    // percentage.
    static const QRegularExpression channel(R"(front-(left|right):\s*(\d+))");
    // A channel missing from the output stays at -1, which no real volume can be.
    std::pair<long, long> volume{-1, -1};
    for (auto it = channel.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        (match.captured(1) == "left" ? volume.first : volume.second) = match.captured(2).toLong();
    }
    return volume;
}

void SetSinkVolume(long left, long right)
{
    Pactl({"set-sink-volume", "@DEFAULT_SINK@", QString::number(left), QString::number(right)});
}

bool SinkMuted()
{
    return Pactl({"get-sink-mute", "@DEFAULT_SINK@"}).contains("yes");
}

void SetSinkMuted(bool muted)
{
    Pactl({"set-sink-mute", "@DEFAULT_SINK@", muted ? "1" : "0"});
}

