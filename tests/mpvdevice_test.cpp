// The media player over the real libmpv device, on clips made with ffmpeg; no picture and
// no sound are put out (vo=null, ao=null).
#include "Clips.h"
#include "MpvPlayer.h"
#include "components/base/Exceptions.h"
#include "devices/MpvDevice.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <QHash>
#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A listening socket on 127.0.0.1 that tells whether anyone tried to connect.
class Listener {
public:
    Listener() : fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        listening = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                    ::listen(fd, 8) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Connected() const
    {
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    }

    int fd;
    bool listening = false;
    int port = 0;
};

// The device's engine as a second client of it sees it, over the engine's own IPC socket
// (switched on with a command to the engine): the events it raises and the properties watched.
class EngineWatch {
public:
    // Each watch has a socket of its own: the engine opens one only when the name changes, and
    // other test runs may watch their engines in the same folder.
    explicit EngineWatch(MpvDevice& watched)
        : device(watched),
          path(Clips::Folder() + "/engine-" + std::to_string(::getpid()) + "-" +
               std::to_string(++made) + ".sock")
    {
        ::unlink(path.c_str());
        started = device.Command({"set", "input-ipc-server", path.c_str()}) &&
                  QTest::qWaitFor([&] { return Connect(); }, 3000);
        Send(R"({"command": ["observe_property", 1, "playlist-count"]})");
        Send(R"({"command": ["observe_property", 2, "idle-active"]})");
    }
    ~EngineWatch()
    {
        if (fd >= 0)
            ::close(fd);
        device.Command({"set", "input-ipc-server", ""});
        ::unlink(path.c_str());
    }
    EngineWatch(const EngineWatch&) = delete;
    EngineWatch& operator=(const EngineWatch&) = delete;

    // Reads what the engine has said so far.
    void Read()
    {
        char buffer[4096];
        ssize_t got;
        while (fd >= 0 && (got = ::read(fd, buffer, sizeof buffer)) > 0)
            pending.append(buffer, static_cast<int>(got));
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QJsonObject message = QJsonDocument::fromJson(pending.left(end)).object();
            pending.remove(0, end + 1);
            if (message.contains("event"))
                events.push_back(message);
            if (message.value("event") == "property-change")
                properties[message.value("name").toString()] = message.value("data");
        }
    }
    QJsonValue Property(const QString& name)
    {
        Read();
        return properties.value(name);
    }
    int Count(const QString& event)
    {
        Read();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const QJsonObject& e) {
            return e.value("event") == event;
        }));
    }

    bool started = false;

private:
    bool Connect()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return true;
        ::close(fd);
        fd = -1;
        return false;
    }
    void Send(const char* line)
    {
        const std::string text = std::string(line) + "\n";
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            started = false;
    }

    static inline int made = 0;
    MpvDevice& device;
    std::string path;
    int fd = -1;
    QByteArray pending;
    std::vector<QJsonObject> events;
    QHash<QString, QJsonValue> properties;
};

// One frame of the test clips (25 frames a second): exact seeks land on a frame.
constexpr int kFrameMs = 40;

class MpvDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SEQUORA_MPV_VO", "null", 1);
        setenv("SEQUORA_MPV_AO", "null", 1);
    }

    MpvDeviceTest()
    {
        player = PlayerOverMpv(device);
        player->OnNotify = [this](TObject*) { ++notifies; };
    }

    void OpenClip(const std::string& path)
    {
        player->FileName = path;
        player->Open();
    }

    std::string OpenError(const std::string& path)
    {
        try {
            OpenClip(path);
        } catch (const EMCIDeviceError& error) {
            return error.what();
        }
        return "(opened)";
    }

    MpvDevice* device = nullptr;
    std::unique_ptr<TMediaPlayer> player;
    int notifies = 0;
};

TEST_F(MpvDeviceTest, OpensClipsWithTheirLengthInMilliseconds)
{
    for (const std::string& clip : {Clips::Avi(), Clips::Mov()}) {
        SCOPED_TRACE(clip);
        OpenClip(clip);
        EXPECT_NEAR(player->Length(), 1000, kFrameMs);
        EXPECT_EQ(player->Mode(), mpStopped);
        EXPECT_EQ(player->Position(), 0);
    }
    player->Close();
    EXPECT_EQ(player->Mode(), mpNotReady);
    EXPECT_EQ(notifies, 0);
}

TEST_F(MpvDeviceTest, APictureHasLengthZeroAndItsPlayEndsAtOnce)
{
    OpenClip(Clips::Jpeg());
    EXPECT_EQ(player->Length(), 0);
    EXPECT_EQ(player->Mode(), mpStopped);
    for (int request = 1; request <= 2; ++request) {
        player->Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == request; }, 2000)) << "request " << request << " notifies " << notifies;
        EXPECT_EQ(player->Mode(), mpStopped);
        EXPECT_EQ(player->Position(), 0);
    }
    player->Step();
    EXPECT_EQ(player->Position(), 0);
}

// A file whose header gives no length opens with what the engine can tell then (nothing, or its
// estimate), plays to its true end, and its length follows what the engine learns meanwhile.
TEST_F(MpvDeviceTest, AClipOfUnknownLengthPlaysToItsEndWithTheLengthLearnt)
{
    OpenClip(Clips::PipedWebm());
    EXPECT_LT(player->Length(), 1900) << "the header gives no length; the test clip has lost its shape";
    EXPECT_EQ(player->Mode(), mpStopped);
    player->Play();
    EXPECT_EQ(player->Mode(), mpPlaying);
    QElapsedTimer played;
    played.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 1; }, 10000));
    EXPECT_GE(played.elapsed(), 1500) << "the clip ended before it had played";
    EXPECT_NEAR(player->Length(), 2000, 100);
    EXPECT_EQ(player->Position(), player->Length());
    EXPECT_EQ(player->Mode(), mpStopped);
}

TEST_F(MpvDeviceTest, PlaysToTheEndThenAgainFromTheStart)
{
    OpenClip(Clips::Avi());
    const int length = player->Length();
    // What the window's position timer would copy into the slider.
    int lastPlayingPosition = -1;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (player->Mode() == mpPlaying)
            lastPlayingPosition = player->Position();
    });
    reader.start(10);

    player->Play();
    EXPECT_EQ(player->Mode(), mpPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies > 0; }));
    EXPECT_EQ(lastPlayingPosition, length);
    EXPECT_EQ(player->Mode(), mpStopped);
    EXPECT_EQ(player->Position(), length);
    QTest::qWait(100);   // no second notify follows the first: nothing to wait for but time
    EXPECT_EQ(notifies, 1);

    player->Play();
    EXPECT_LT(player->Position(), length / 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() > 0; }));
    EXPECT_EQ(player->Mode(), mpPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 2; }));
    EXPECT_EQ(player->Position(), length);
}

TEST_F(MpvDeviceTest, StopThenSeekToTheStart)
{
    OpenClip(Clips::Avi());
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() >= 200; }));
    player->Stop();
    EXPECT_EQ(player->Mode(), mpStopped);
    player->SetPosition(0);
    EXPECT_EQ(player->Position(), 0);
    QTest::qWait(200);   // a stopped clip must not move on: only time shows it
    EXPECT_EQ(player->Position(), 0);
    EXPECT_EQ(notifies, 1);
}

TEST_F(MpvDeviceTest, PauseHoldsThePositionAndResumeGoesOn)
{
    OpenClip(Clips::Avi());
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() >= 200; }));
    player->Pause();
    EXPECT_EQ(player->Mode(), mpPaused);
    const int held = player->Position();
    QTest::qWait(200);   // a paused clip must not move on: only time shows it
    EXPECT_EQ(player->Position(), held);

    player->Pause();
    EXPECT_EQ(player->Mode(), mpPlaying);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player->Position() > held; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 2; }));
    EXPECT_EQ(player->Position(), player->Length());
}

TEST_F(MpvDeviceTest, StepsMoveByATenthOfTheLength)
{
    OpenClip(Clips::Avi());
    const int step = player->Length() / 10;
    // An exact seek shows the first frame at or after its target.
    auto expectMovedBy = [&](int from, int by) {
        EXPECT_GE(player->Position(), from + by);
        EXPECT_LT(player->Position(), from + by + kFrameMs);
    };
    int from = player->Position();
    player->Step();
    expectMovedBy(from, step);
    from = player->Position();
    player->Step();
    expectMovedBy(from, step);
    from = player->Position();
    player->Back();
    expectMovedBy(from, -step);
    EXPECT_EQ(player->Mode(), mpStopped);

    player->SetPosition(player->Length());
    EXPECT_EQ(player->Position(), player->Length());
    player->Step();   // from the end: back to the start, then one step
    expectMovedBy(0, step);
}

TEST_F(MpvDeviceTest, AFileThatIsNoVideoFailsAndLeavesNoClipOpen)
{
    OpenClip(Clips::Avi());
    const std::string missing = Clips::Folder() + "/missing.avi";
    // A pipe named like a clip would hold the engine until someone writes to it.
    const std::string pipe = Clips::Folder() + "/pipe.avi";
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The error names the file as the entry does, and says why in a few words.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Clips::TextFile(), "unrecognized file format"},
        {missing, "No such file or directory"},
        {Clips::Folder(), "Is a directory"},
        {pipe, "not a regular file"},
        {"relative/../missing.avi", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(OpenError(path), "\"" + path + "\": " + reason);
        EXPECT_LT(clock.elapsed(), 3000) << "what is no clip is never waited for";
        EXPECT_EQ(player->Mode(), mpNotReady);
        EXPECT_EQ(player->Position(), 0);
        EXPECT_THROW(player->Play(), EMCIDeviceError);
    }
    OpenClip(Clips::Mov());
    EXPECT_EQ(player->Mode(), mpStopped);
}

TEST_F(MpvDeviceTest, ReopeningWhilePlayingEndsTheOldRequest)
{
    auto clips = Clips::DistinctAvis(2);
    OpenClip(clips[0]);
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() >= 100; }));
    OpenClip(clips[1]);
    EXPECT_EQ(player->Position(), 0);
    EXPECT_EQ(notifies, 0);
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 1; }));
    EXPECT_EQ(player->Mode(), mpPlaying);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 2; }));
    EXPECT_EQ(player->Position(), player->Length());
}

// With the next file prepared, the clip plays to its end and notifies as always; after the
// notify, the prepared file opens as any open does (failure and its text included), another
// file opens in its place, and a clip left standing at its end plays again from the start.
TEST_F(MpvDeviceTest, APreparedNextFileChangesNothingThePlayerSees)
{
    auto clips = Clips::DistinctAvis(3);
    const std::string notAClip = Clips::TextFile();
    struct Case {
        const char* name;
        std::function<std::string()> next;
        std::function<void()> afterTheEnd;
    };
    const Case cases[] = {
        {"taken", [&] { return clips[1]; }, [&] { OpenClip(clips[1]); }},
        {"another opened", [&] { return clips[1]; }, [&] { OpenClip(clips[2]); }},
        {"played again", [&] { return clips[1]; }, [] {}},
        {"stepped", [&] { return clips[1]; }, [&] { player->Step(); }},
        {"failing", [&] { return notAClip; }, [&] {
             EXPECT_EQ(OpenError(notAClip), "\"" + notAClip + "\": unrecognized file format");
             EXPECT_EQ(player->Mode(), mpNotReady);
             OpenClip(clips[0]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->OnNextFileName = c.next;
        OpenClip(clips[0]);
        player->Play();
        const int before = notifies;
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == before + 1; }, 5000));
        EXPECT_EQ(player->Mode(), mpStopped);
        EXPECT_EQ(player->Position(), player->Length());
        c.afterTheEnd();
        EXPECT_NEAR(player->Length(), 1000, kFrameMs);
        player->Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() > 0 && player->Position() < 900; }, 5000));
        EXPECT_EQ(player->Mode(), mpPlaying);
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == before + 2; }, 5000));
        EXPECT_EQ(player->Position(), player->Length());
    }
}

// Requests held while the first clip of a list opened run one after the other once it plays:
// Stop (with the move to the start), then three moves to the next entry, each opening the
// entry the clip before had just begun to read ahead, in the same folder. Every one opens and
// the last plays. Run over many lists, so that the moves meet the read-ahead at every stage:
// under way, just returned, appended to the engine.
TEST_F(MpvDeviceTest, MovesRightAfterEachStartOpenTheEntriesReadAhead)
{
    const std::vector<std::string> list = Clips::DistinctAvis(4);
    std::size_t current = 0;
    player->OnNextFileName = [&] { return current + 1 < list.size() ? list[current + 1] : ""; };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        current = 0;
        OpenClip(list[current]);
        player->Play();
        player->Stop();
        player->SetPosition(0);
        while (++current < list.size()) {
            ASSERT_EQ(OpenError(list[current]), "(opened)") << "entry " << current;
            player->Play();
            if (round % 3 == 1)
                QCoreApplication::processEvents();   // the engine's answers come in between
        }
        EXPECT_EQ(player->Mode(), mpPlaying);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() > 0; }, 5000));
    }
}

// Play list entries come from files anyone may write: only a local file is ever opened.
TEST_F(MpvDeviceTest, URLsProtocolsAndPlaylistsAreRefusedWithoutAConnection)
{
    Listener server;
    ASSERT_TRUE(server.listening);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/x.avi";

    // Files that point elsewhere: a playlist and an edit list, named like a video.
    auto writeFile = [](const std::string& name, const std::string& text) {
        std::string path = Clips::Folder() + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.c_str());
        return path;
    };
    const std::string playlist = writeFile("list.avi", "#EXTM3U\n" + url + "\n");
    const std::string editList = writeFile("edit.avi", "# mpv EDL v0\n" + url + "\n");

    OpenClip(Clips::Avi());
    player->Play();
    const std::vector<std::string> entries = {
        url, "lavfi://testsrc", "av://lavfi:testsrc", "edl://" + url, "ytdl://" + url,
        "memory://abc", "ffmpeg://" + url, "hTTp://x/y", playlist, editList, "-"};
    for (const std::string& entry : entries) {
        SCOPED_TRACE(entry);
        std::string error = OpenError(entry);
        EXPECT_NE(error, "(opened)");
        EXPECT_EQ(error.rfind("\"" + entry + "\": ", 0), 0u) << error;
        EXPECT_EQ(player->Mode(), mpNotReady);
    }
    QTest::qWait(300);   // a connection that must never come: only time shows it
    EXPECT_FALSE(server.Connected());
    EXPECT_EQ(notifies, 1);
}

// A clip that ends otherwise than at its end, while the entry read ahead already stands behind
// it in the engine's play list: the player has no clip then, and the engine must not go on to
// that entry by itself, which would show its picture, under its title, while the list still
// stands at the clip. Tried: the engine failing while it plays (its video output lost), and the
// engine's own moves off the clip.
TEST_F(MpvDeviceTest, ALostClipNeverLetsTheEngineGoOnToTheEntryReadAhead)
{
    const auto clips = Clips::DistinctAvis(2);
    player->OnNextFileName = [&] { return clips[1]; };
    struct Case {
        const char* name;
        std::vector<const char*> losing;
    };
    const Case cases[] = {
        {"the video output fails", {"set", "vo", "sequora-no-such-output"}},
        {"the engine moves to its next entry", {"playlist-next", "force"}},
        {"the clip is taken out of the engine's play list", {"playlist-remove", "current"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifies = 0;
        OpenClip(clips[0]);
        EngineWatch engine(*device);
        ASSERT_TRUE(engine.started);
        player->Play();
        // The entry read ahead is appended once its first read has returned.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.Property("playlist-count").toInt() == 2; }, 3000));
        ASSERT_EQ(player->Mode(), mpPlaying) << "the clip ended before it could be lost";
        const int loadedBefore = engine.Count("file-loaded");
        ASSERT_TRUE(c.losing.size() == 3 ? device->Command({c.losing[0], c.losing[1], c.losing[2]})
                                         : device->Command({c.losing[0], c.losing[1]}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->Mode() == mpNotReady && notifies == 1; }, 3000));
        // The engine comes to rest with nothing loaded, or it has loaded the entry read ahead.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return engine.Property("idle-active").toBool() || engine.Count("file-loaded") > loadedBefore;
        }, 5000));
        EXPECT_EQ(engine.Count("file-loaded"), loadedBefore) << "the engine loaded the entry read ahead";
        EXPECT_EQ(engine.Property("playlist-count").toInt(), 0) << "entries left in the engine's play list";
        device->Command({"set", "vo", "null"});
    }
}

// The user closing the video window: the clip goes, its play request is told, and the next
// command works. Both ways the engine can take it are tried: its close key, and quitting.
TEST_F(MpvDeviceTest, ClosingTheVideoWindowByHandLeavesThePlayerUsable)
{
    const std::vector<std::vector<const char*>> closings = {{"keypress", "CLOSE_WIN"},
                                                            {"quit"}};
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing[0]);
        notifies = 0;
        OpenClip(Clips::Avi());
        player->Play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() > 0; }));
        ASSERT_TRUE(closing.size() == 2 ? device->Command({closing[0], closing[1]})
                                        : device->Command({closing[0]}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->Mode() == mpNotReady; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 1; }));
        EXPECT_THROW(player->Stop(), EMCIDeviceError);

        OpenClip(Clips::Avi());
        player->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->Position() > 0; }));
        player->Stop();
    }
}

// The same with a real video window on an X server with a window manager (the test run
// starts both): the user closes it with the window manager's close key.
TEST_F(MpvDeviceTest, ClosingARealVideoWindowWithTheWindowManager)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") ||
        QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs an X server and xdotool";
    setenv("SEQUORA_MPV_VO", "x11", 1);   // read when the engine starts, at the first open
    OpenClip(Clips::DistinctAvis(3)[2]);
    setenv("SEQUORA_MPV_VO", "null", 1);
    player->Play();

    // The window is titled with the clip's file name.
    auto windows = [] {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^clip2\\.avi$"});
        search.waitForFinished(5000);
        return QString(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    QStringList found;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(found = windows()).isEmpty(); }));
    // The key goes through the X server, where the window manager takes it, as a user's does.
    QProcess::execute("xdotool", {"windowactivate", "--sync", found.first()});
    QProcess::execute("xdotool", {"key", "alt+F4"});

    ASSERT_TRUE(QTest::qWaitFor([&] { return player->Mode() == mpNotReady && notifies == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows().isEmpty(); }));
    OpenClip(Clips::Avi());
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 2; }));
    EXPECT_EQ(player->Mode(), mpStopped);
    EXPECT_EQ(player->Position(), player->Length());
}

// The video window's keys reach the player as the window's controls, and only those keys.
TEST_F(MpvDeviceTest, VideoWindowKeysReachThePlayer)
{
    std::vector<TVideoKey> keys;
    player->OnVideoKey = [&](TObject*, TVideoKey key) { keys.push_back(key); };
    OpenClip(Clips::Avi());
    for (const char* key : {"SPACE", "RIGHT", "LEFT", "f", "q", "ESC", "SPACE"})
        ASSERT_TRUE(device->Command({"keypress", key}));
    const std::vector<TVideoKey> expected = {TVideoKey::PlayPause, TVideoKey::Forward,
                                             TVideoKey::Back, TVideoKey::PlayPause};
    EXPECT_TRUE(QTest::qWaitFor([&] { return keys.size() >= expected.size(); }, 3000));
    QTest::qWait(200);   // no further key may follow the expected ones: only time shows it
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(player->Mode(), mpStopped) << "the keys act only through the window";
}

// A header may claim any length: one of 0xFFFFFFFF frames reads as the longest length the
// player can hold, and the clip, which really lasts a second, still reports its end there.
TEST_F(MpvDeviceTest, AClaimedLengthBeyondTheIntegerRangeIsClampedAndTheEndStillComes)
{
    QFile source(QString::fromStdString(Clips::Avi()));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The video stream's length in frames sits 40 bytes after its stream header's tag.
    const qsizetype header = bytes.indexOf("strh");
    ASSERT_GT(header, 0);
    bytes.replace(header + 40, 4, QByteArray(4, '\xff'));
    const std::string huge = Clips::Folder() + "/hugelength.avi";
    QFile target(QString::fromStdString(huge));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    target.write(bytes);
    target.close();

    OpenClip(huge);
    EXPECT_EQ(player->Length(), INT_MAX);
    player->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifies == 1; }, 15000));
    EXPECT_EQ(player->Position(), player->Length());
    EXPECT_EQ(player->Mode(), mpStopped);
}

// Standard error, written to a file while the test looks at it.
class CapturedStandardError {
public:
    CapturedStandardError() : path(Clips::Folder() + "/stderr.txt")
    {
        std::fflush(stderr);
        saved = ::dup(2);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, 2);
        ::close(file);
    }
    ~CapturedStandardError() { Restore(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // What was written so far, the capture going on.
    QString SoFar() const
    {
        std::fflush(stderr);
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
    QString Text()
    {
        Restore();
        return SoFar();
    }

private:
    void Restore()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        saved = -1;
    }
    std::string path;
    int saved = -1;
};

// Keys and clicks that nothing is bound to say nothing; the engine's warnings still show.
TEST_F(MpvDeviceTest, UnboundKeysAreQuietAndTheEnginesWarningsAreNot)
{
    OpenClip(Clips::Avi());
    CapturedStandardError captured;
    for (const char* key : {"q", "x", "MBTN_LEFT", "MBTN_RIGHT", "WHEEL_UP", "ctrl+a"})
        ASSERT_TRUE(device->Command({"keypress", key}));
    // A command the engine does not know is a warning of its own.
    ASSERT_TRUE(device->Command({"sequora-no-such-command"}));
    // The engine answers in order: once the last command's warning is out, so is anything
    // the keys before it brought.
    EXPECT_TRUE(QTest::qWaitFor([&] { return captured.SoFar().contains("sequora-no-such-command"); }, 5000));
    const QString text = captured.Text();
    EXPECT_FALSE(text.contains("No key binding")) << text.toStdString();
    EXPECT_TRUE(text.contains("sequora-no-such-command")) << text.toStdString();
}

} // namespace
