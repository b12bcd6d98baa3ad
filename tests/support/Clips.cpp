/*
 * Makes the tests' media files on demand and hands back their paths in the local file name
 * encoding. Each maker first looks in the test data folder and reuses a file it finds there under
 * the clip's name, so a changed recipe takes effect only once the old file is deleted. Otherwise
 * the clips come from ffmpeg, or from the leading bytes of another clip, are written under a name
 * holding the process id, and get their final name by a rename. A failing ffmpeg run or write of a
 * clip surfaces as std::runtime_error.
 */
#include "Clips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

// Goes through Folder(), so the folder exists by the time a path into it is handed out.
QString Path(const QString& name)
{
    return QDir(QString::fromStdString(Clips::Folder())).filePath(name);
}

// Makes the file unless it is already there. Tests of one run may race for the same clip,
// so each writes a file of its own and renames it into place.
std::string Make(const QString& name, const QStringList& inputsAndCodecs)
{
    QString target = Path(name);
    // A missing file has size 0 too, so this one test covers both a missing and an empty clip;
    // either is made anew.
    if (QFileInfo(target).size() > 0)
        return QFile::encodeName(target).toStdString();
    // The clip's name stays at the end, as in part4711-clip.avi, because ffmpeg picks the
    // container from the extension. Being in the same folder, the file can be renamed into place
    // in one step.
    QString partial = Path(QString("part%1-%2").arg(getpid()).arg(name));
    QProcess ffmpeg;
    // With -y ffmpeg overwrites a partial file left under the same process id instead of refusing
    // it.
    QStringList arguments{"-v", "error", "-y"};
    arguments << inputsAndCodecs << partial;
    ffmpeg.start("ffmpeg", arguments);
    // The wait also returns false when ffmpeg could not be started, not just after 60 s.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed for " + name.toStdString() + ": " +
                                 ffmpeg.readAllStandardError().toStdString());
    ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData());
    return QFile::encodeName(target).toStdString();
}

// Gives inputs and codecs but no output name, which Make appends last. Clips of different
// frequency differ in their sound alone.
QStringList VideoWithTone(int frequency)
{
    return {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
            "-f", "lavfi", "-i", QString("sine=frequency=%1:duration=1").arg(frequency),
            "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest"};
}

// A copy of the first bytes of a file, with some of them overwritten.
std::string Cut(const std::string& source, const QString& name, qint64 size,
                const std::vector<std::pair<qint64, quint32>>& patches = {})
{
    QString target = Path(name);
    if (QFileInfo(target).size() > 0)
        return QFile::encodeName(target).toStdString();
    QFile in(QString::fromStdString(source));
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + source);
    // Reads less when the source is shorter, so a generous size copies the whole file.
    QByteArray bytes = in.read(size);
    // Each value is stored as four bytes, lowest first, as WAV headers have them: 0x11223344
    // becomes 44 33 22 11. The offset and the three bytes after it must lie within what was read.
    for (const auto& [offset, value] : patches)
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    QString partial = Path(QString("part%1-%2").arg(getpid()).arg(name));
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
    // Closing writes out what is still buffered before the file takes its final name.
    out.close();
    ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData());
    return QFile::encodeName(target).toStdString();
}

} // namespace

namespace Clips {

// Does not use Make, which would give ffmpeg a file it can seek in: on a pipe it cannot go back to
// fill in the length. The container is named with -f, as a pipe has no extension.
std::string PipedWebm()
{
    const QString target = Path("piped.webm");
    if (QFileInfo(target).size() > 0)
        return QFile::encodeName(target).toStdString();
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2",
                            "-f", "lavfi", "-i", "sine=duration=2", "-c:v", "libvpx-vp9", "-deadline",
                            "realtime", "-cpu-used", "8", "-c:a", "libopus", "-f", "webm", "pipe:1"});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg failed for piped.webm: " + ffmpeg.readAllStandardError().toStdString());
    const QString partial = Path(QString("part%1-piped.webm").arg(getpid()));
    QFile out(partial);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write piped.webm");
    out.close();
    ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData());
    return QFile::encodeName(target).toStdString();
}

std::string ShortWav(int ms)
{
    // Divided as a double: 30 ms gives a duration of 0.03, where integer division would give 0.
    return Make(QString("tone%1ms.wav").arg(ms),
                {"-f", "lavfi", "-i", QString("sine=frequency=500:duration=%1").arg(ms / 1000.0)});
}

std::string TruncatedMkv()
{
    std::string whole = Make("whole.mkv", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
                                           "-f", "lavfi", "-i", "sine=duration=1", "-shortest",
                                           "-c:v", "mpeg4", "-c:a", "pcm_s16le"});
    return Cut(whole, "cut.mkv", 20000);
}

std::string TruncatedWav()
{
    std::string whole = Make("whole.wav", {"-f", "lavfi", "-i", "sine=duration=1"});
    // A second of 16-bit mono sound at ffmpeg's usual 44100 Hz takes 88200 bytes, so 3000 bytes
    // end early in the samples.
    return Cut(whole, "cut.wav", 3000);
}

std::string HugeRateWav()
{
    // Doubled for the byte rate, as a sample takes two bytes, it is 2046908552 and still fits 32
    // bits.
    constexpr quint32 kRate = 1023454276;
    // The sample rate and the byte rate of the format chunk (mono, 16 bits).
    return Cut(ShortWav(30), "hugerate.wav", 1 << 20, {{24, kRate}, {28, kRate * 2}});
}

std::string Folder()
{
    QString folder = qEnvironmentVariable("SEQUORA_TEST_DATA", QDir::tempPath() + "/sequora-test-data");
    QDir().mkpath(folder);
    return QFile::encodeName(folder).toStdString();
}

std::string Avi()
{
    return Make("clip.avi", VideoWithTone(440));
}

std::string Mov()
{
    return Make("clip.mov", VideoWithTone(660));
}

std::string Jpeg()
{
    return Make("picture.jpg",
                {"-f", "lavfi", "-i", "testsrc=size=160x120", "-frames:v", "1"});
}

std::string TextFile()
{
    QString target = Path("notes.avi");
    QFile file(target);
    // Opening for writing would empty the file, so it is tried only when there is none.
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("These are notes, not a video.\n");
    return QFile::encodeName(target).toStdString();
}

std::vector<std::string> DistinctAvis(int count)
{
    std::vector<std::string> clips;
    // Clip 0 has a tone of 300 Hz, clip 1 of 310 Hz and so on; a later call with a larger count
    // reuses the lower numbers.
    for (int i = 0; i < count; ++i)
        clips.push_back(Make(QString("clip%1.avi").arg(i), VideoWithTone(300 + 10 * i)));
    return clips;
}

} // namespace Clips
