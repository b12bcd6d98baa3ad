// The mixer component over the real ALSA device, against the PulseAudio server with a null sink
// that scripts/test.sh starts; and the mapping between an element's volume range and 0..65535.
#include "SoundServer.h"
#include "devices/AlsaMixerDevice.h"
#include "devices/RealDevices.h"
#include "media/AudioMixer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// --- The volume mapping -----------------------------------------------------------------

struct RangeCase {
    long min, max;
};

class VolumeMapping : public ::testing::TestWithParam<RangeCase> {};

TEST_P(VolumeMapping, IsExactAtBothEndsAndClampsOutside)
{
    const AlsaVolumeRange range{GetParam().min, GetParam().max};
    ASSERT_TRUE(range.Usable());
    EXPECT_EQ(range.ToRaw(0), range.Min);
    EXPECT_EQ(range.ToRaw(65535), range.Max);
    EXPECT_EQ(range.ToLevel(range.Min), 0);
    EXPECT_EQ(range.ToLevel(range.Max), 65535);
    EXPECT_EQ(range.ToRaw(-1), range.Min);
    EXPECT_EQ(range.ToRaw(70000), range.Max);
    EXPECT_EQ(range.ToLevel(range.Min - 1), 0);
    EXPECT_EQ(range.ToLevel(range.Max + 1000), 65535);
}

// Every step of the smaller scale survives a trip through the larger one, and the mapping never
// goes backwards.
TEST_P(VolumeMapping, RoundTripsAndIsMonotonic)
{
    const AlsaVolumeRange range{GetParam().min, GetParam().max};
    const long span = range.Max - range.Min;
    if (span <= 65535) {
        for (long raw = range.Min; raw <= range.Max; ++raw)
            ASSERT_EQ(range.ToRaw(range.ToLevel(raw)), raw);
    } else {
        for (int level = 0; level <= 65535; ++level)
            ASSERT_EQ(range.ToLevel(range.ToRaw(level)), level);
    }
    long previous = range.ToRaw(0);
    for (int level = 1; level <= 65535; ++level) {
        const long raw = range.ToRaw(level);
        ASSERT_GE(raw, previous);
        previous = raw;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, VolumeMapping,
                         ::testing::Values(RangeCase{0, 65536}, RangeCase{0, 100},
                                           RangeCase{0, 31}, RangeCase{-10239, 400},
                                           RangeCase{0, 65535}, RangeCase{3, 4},
                                           RangeCase{0, 2000000000}));

TEST(VolumeMappingHalfway, RoundsToTheNearest)
{
    EXPECT_EQ((AlsaVolumeRange{0, 100}.ToRaw(32767)), 50);   // 49.9992
    EXPECT_EQ((AlsaVolumeRange{0, 100}.ToLevel(50)), 32768);  // 32767.5 rounds up
    EXPECT_EQ((AlsaVolumeRange{0, 65536}.ToLevel(32768)), 32768);
    EXPECT_FALSE((AlsaVolumeRange{5, 5}.Usable()));
}

// --- The real device on the test run's sound server -------------------------------------------

// The pulse plugin's Master element reports the sink's volume over 0..65536.
const AlsaVolumeRange kPulseRange{0, 65536};

struct Reading {
    int left = -2, right = -2, mute = -2;
    bool volDisabled = false, muteDisabled = false;
};

class RealMixer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("PULSE_SERVER"))
            GTEST_SKIP() << "PULSE_SERVER is not set: run the tests with scripts/test.sh, which "
                            "starts a sound server of its own";
        SetSinkMuted(false);
        SetSinkVolume(40000, 40000);
        mixer = std::make_unique<TAudioMixer>(nullptr);
        ASSERT_GE(mixer->DestinationCount(), 1) << "the default control device did not open";
        mixer->OnControlChange = [this](TObject*, std::uintptr_t, int) { ++notifications; };
    }

    Reading Read()
    {
        Reading r;
        EXPECT_TRUE(
            mixer->GetVolume(0, -1, r.left, r.right, r.mute, r.volDisabled, r.muteDisabled));
        return r;
    }

    MixerDeviceFactory::Scoped alsa{RealDevices::OpenMixerDevice};
    std::unique_ptr<TAudioMixer> mixer;
    int notifications = 0;
};

TEST_F(RealMixer, ReadsTheSinksVolumeAndMute)
{
    SetSinkVolume(20000, 50000);
    SetSinkMuted(true);
    (void)QTest::qWaitFor([&] { return Read().right == kPulseRange.ToLevel(50000) && Read().mute == 1; }, 1000);
    const Reading r = Read();
    EXPECT_EQ(r.left, kPulseRange.ToLevel(20000));
    EXPECT_EQ(r.right, kPulseRange.ToLevel(50000));
    EXPECT_EQ(r.mute, 1);
    EXPECT_FALSE(r.volDisabled);
    EXPECT_FALSE(r.muteDisabled);
}

TEST_F(RealMixer, SetVolumeSetsTheSink)
{
    struct Case {
        int left, right, mute;
        long sinkLeft, sinkRight;
    };
    const long raw12345 = kPulseRange.ToRaw(12345);
    const Case cases[] = {
        {0, -1, 0, 0, 0},
        {65535, -1, 0, 65536, 65536},
        {12345, -1, 1, raw12345, raw12345},
        {1000, 60000, 0, kPulseRange.ToRaw(1000), kPulseRange.ToRaw(60000)},
        {70000, -1, 0, 65536, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        EXPECT_TRUE(mixer->SetVolume(0, -1, c.left, c.right, c.mute));
        EXPECT_EQ(SinkVolume(), std::make_pair(c.sinkLeft, c.sinkRight));
        EXPECT_EQ(SinkMuted(), c.mute == 1);
    }
}

// A change made by another program arrives as a notification, after which a read gives it.
// Whatever our own write brings back (the pulse plugin reports none) leaves the sink as written.
TEST_F(RealMixer, ChangesRaiseOnControlChangeWithinASecond)
{
    // The opening may bring events of its own, or none: no sign says they are over, so they
    // are given a while.
    QTest::qWait(200);
    notifications = 0;
    SetSinkVolume(30000, 30000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }, 1000));
    EXPECT_EQ(Read().left, kPulseRange.ToLevel(30000));

    notifications = 0;
    SetSinkMuted(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }, 1000));
    EXPECT_EQ(Read().mute, 1);

    mixer->SetVolume(0, -1, 5000, -1, 0);
    QTest::qWait(500);   // nothing our own write brings back may change the sink: only time shows it
    const long expected = kPulseRange.ToRaw(5000);
    EXPECT_EQ(SinkVolume(), std::make_pair(expected, expected));
    EXPECT_EQ(Read().left, 5000);
    EXPECT_FALSE(SinkMuted());
}

// A sound server of the test's own, so that it can go away while the mixer is open and come
// back on the same socket.
class PrivateSoundServer {
public:
    PrivateSoundServer() { Start(); }
    ~PrivateSoundServer() { Stop(); }

    void Start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", directory.path());
        environment.insert("HOME", directory.path());
        environment.remove("PULSE_SERVER");
        server.setProcessEnvironment(environment);
        server.start("pulseaudio",
                     {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                      "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + Socket(),
                      "-L", "module-null-sink sink_name=private_null"});
        ready = false;
        for (int attempt = 0; attempt < 50 && !ready; ++attempt) {
            ready = !Pactl({"info"}).isNull();
            if (!ready)
                QThread::msleep(100);
        }
    }
    void Stop()
    {
        server.kill();
        server.waitForFinished(5000);
    }

    QString Socket() const { return directory.filePath("native"); }
    bool Ready() const { return ready; }

    // pactl's output against this server, or a null string when it fails.
    QString Pactl(const QStringList& arguments) const
    {
        QProcess pactl;
        pactl.start("pactl", QStringList{"-s", "unix:" + Socket()} + arguments);
        if (!pactl.waitForFinished(2000) || pactl.exitCode() != 0)
            return {};
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

private:
    QTemporaryDir directory;
    QProcess server;
    bool ready = false;
};

// Points the sound clients of this process at another server for as long as it lives.
class ScopedPulseServer {
public:
    explicit ScopedPulseServer(const QString& socket) : shared(qgetenv("PULSE_SERVER"))
    {
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    }
    ~ScopedPulseServer() { qputenv("PULSE_SERVER", shared); }

private:
    QByteArray shared;
};

// The server going away while the mixer is open: the device reports it once, reads fail from
// then on (no usable volume or mute), writes do nothing, and nothing crashes. A new server on
// the same socket is taken up on the slow timer, and writes reach it.
TEST(RealMixerServerGoes, ReadsFailUntilTheServerComesBack)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run the tests with scripts/test.sh";
    PrivateSoundServer server;
    ASSERT_TRUE(server.Ready()) << "the private sound server did not start";
    const ScopedPulseServer pointed(server.Socket());

    const MixerDeviceFactory::Scoped alsa(RealDevices::OpenMixerDevice);
    TAudioMixer mixer(nullptr);
    ASSERT_GE(mixer.DestinationCount(), 1);

    int changes = 0, reconnects = 0;
    mixer.OnControlChange = [&](TObject*, std::uintptr_t, int) { ++changes; };
    mixer.OnLineChange = [&](TObject*, std::uintptr_t, int) { ++changes; };
    mixer.OnReconnect = [&](TObject*) { ++reconnects; };
    QTest::qWait(200);   // the opening's own events, if any, have no sign that they are over
    changes = 0;
    server.Stop();

    Reading r;
    const auto unusable = [&] {
        mixer.GetVolume(0, -1, r.left, r.right, r.mute, r.volDisabled, r.muteDisabled);
        return r.left == -1 && r.mute == -1;
    };
    EXPECT_TRUE(QTest::qWaitFor(unusable, 2000));
    EXPECT_TRUE(r.volDisabled && r.muteDisabled);
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(mixer.SetVolume(0, -1, 100, -1, 0));

    server.Start();
    ASSERT_TRUE(server.Ready()) << "the private sound server did not start again";
    const int wait = static_cast<int>(TAudioMixer::ReopenInterval.count()) * 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return reconnects > 0; }, wait));
    EXPECT_EQ(reconnects, 1);
    EXPECT_FALSE(unusable());
    mixer.SetVolume(0, -1, 32768, -1, 1);
    const long raw = kPulseRange.ToRaw(32768);
    EXPECT_TRUE(server.Pactl({"get-sink-volume", "private_null"})
                    .contains(QString("front-left: %1 ").arg(raw)));
    EXPECT_TRUE(server.Pactl({"get-sink-mute", "private_null"}).contains("yes"));
}

// A control device opened ahead, on a thread of its own, is what the next open of that name
// gets, and answers as one opened then; an open of another name leaves it waiting.
TEST_F(RealMixer, OpenedAheadAnswersAsOneOpenedThen)
{
    AlsaMixerDevice::OpenAhead("default");
    AlsaMixerDevice::OpenAhead("sequora_no_such_device");   // replaces the one before
    EXPECT_TRUE(AlsaMixerDevice::Open("default", true)) << "another name opens at once";
    EXPECT_FALSE(AlsaMixerDevice::Open("sequora_no_such_device", true));

    AlsaMixerDevice::OpenAhead("default");
    const std::unique_ptr<AlsaMixerDevice> ahead = AlsaMixerDevice::Open("default");
    const std::unique_ptr<AlsaMixerDevice> now = AlsaMixerDevice::Open("default");
    ASSERT_TRUE(ahead && now);
    ASSERT_EQ(ahead->DestinationCount(), now->DestinationCount());
    for (int destination = 0; destination < now->DestinationCount(); ++destination) {
        const auto line = now->LineInfo(destination);
        ASSERT_TRUE(line);
        EXPECT_EQ(ahead->LineInfo(destination)->Name, line->Name);
        for (int control = 0; control < static_cast<int>(line->Controls.size()); ++control)
            EXPECT_EQ(ahead->ReadControl(destination, control, line->Channels),
                      now->ReadControl(destination, control, line->Channels));
    }
}

// The first open waits 3 s for the one started ahead when that open only waits (a sound
// server that does not answer), and longer while it is seen working (a machine too busy to
// answer in time, with the server answering): the slow open is taken, the silent one is not.
TEST_F(RealMixer, FirstOpenWaitsLongerForABusyOpenThanForASilentOne)
{
    using namespace std::chrono;
    const auto openAfter = [](milliseconds delay, bool busy) {
        return [delay, busy](const std::string& name) -> AlsaMixerDevice::OpenHandle {
            const auto until = steady_clock::now() + delay;
            if (!busy) {
                std::this_thread::sleep_until(until);
                return nullptr;   // nothing answered
            }
            volatile unsigned spin = 0;
            while (steady_clock::now() < until)
                spin = spin + 1;
            return AlsaMixerDevice::OpenControls(name);
        };
    };
    struct Case {
        const char* what;
        bool busy;
        bool opens;
    };
    for (const Case& c : {Case{"silent", false, false}, Case{"busy", true, true}}) {
        SCOPED_TRACE(c.what);
        AlsaMixerDevice::OpenAhead("default", openAfter(milliseconds(4500), c.busy));
        const auto start = steady_clock::now();
        const std::unique_ptr<AlsaMixerDevice> opened = AlsaMixerDevice::Open("default");
        const auto waited = duration_cast<milliseconds>(steady_clock::now() - start).count();
        EXPECT_EQ(opened != nullptr, c.opens) << "after " << waited << " ms";
        if (c.opens)
            EXPECT_GT(opened->DestinationCount(), 0);
        else
            EXPECT_LT(waited, 4500) << "the silent open was waited for to its end";
    }
}

// Without a sound server the default control device does not open: no destinations, and
// nothing crashes. Run in a child process, since ALSA and PulseAudio read their settings once.
TEST(RealMixerWithoutServer, HasNoDestinations)
{
    if (!std::getenv("PULSE_SERVER"))
        GTEST_SKIP() << "PULSE_SERVER is not set: run the tests with scripts/test.sh";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:/nonexistent/sequora/native");
    environment.insert("SEQUORA_ALSA_CHILD", "1");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=RealMixerChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(20000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(RealMixerChild, NoServer)
{
    if (!std::getenv("SEQUORA_ALSA_CHILD"))
        GTEST_SKIP() << "runs only as the child of RealMixerWithoutServer";
    const MixerDeviceFactory::Scoped alsa(RealDevices::OpenMixerDevice);
    TAudioMixer mixer(nullptr);
    EXPECT_EQ(mixer.DestinationCount(), 0);
    QTest::qWait(200);   // the mixer's own timers run a while without a server, and nothing breaks
}

}  // namespace
