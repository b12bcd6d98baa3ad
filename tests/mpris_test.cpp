// The media controls on the bus, driven by a client over a bus of the test's own: each request
// acts as the matching control of the window does, failures reach both the caller and the error
// box, and clients hear of changes only when something changed.
#include "components/application/EventDoorProbe.h"
#include "PrivateBus.h"
#include "UMainMediaControls.h"
#include "WindowFixture.h"
#include "desktop/Mpris.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <fstream>
#include <unistd.h>

namespace {

const QString kPlayer = "org.mpris.MediaPlayer2.Player";
const QString kProperties = "org.freedesktop.DBus.Properties";

// Every PropertiesChanged and Seeked signal the client receives.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QVariantMap> changes;
    std::vector<qlonglong> seeks;

public slots:
    void PropertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
    {
        changes.push_back(changed);
    }
    void Seeked(qlonglong position) { seeks.push_back(position); }
};

class Mpris : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(bus.Started()) << "dbus-daemon did not start";
        controls = std::make_unique<TForm1MediaControls>(*form);
        service = std::make_unique<MprisService>(*controls, bus.Connect("player"));
        client = std::make_unique<QDBusConnection>(bus.Connect("client"));
        ASSERT_EQ(service->ServiceName(), MprisService::kBaseName);
        const QString name = service->ServiceName(), path = MprisService::kObjectPath;
        client->connect(name, path, kProperties, "PropertiesChanged", &recorder,
                        SLOT(PropertiesChanged(QString, QVariantMap, QStringList)));
        client->connect(name, path, kPlayer, "Seeked", &recorder, SLOT(Seeked(qlonglong)));
    }
    void TearDown() override
    {
        client.reset();
        service.reset();
        controls.reset();
        WindowFixture::TearDown();
    }

    // A call from the client; the window thread serves it meanwhile.
    QDBusMessage Call(const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(service->ServiceName(), MprisService::kObjectPath,
                                                           interface, method);
        call.setArguments(args);
        QDBusPendingCall pending = client->asyncCall(call);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000)) << method.toStdString();
        return pending.reply();
    }
    QDBusMessage Player(const QString& method, const QVariantList& args = {}) { return Call(kPlayer, method, args); }

    QVariant Get(const QString& property)
    {
        const QDBusMessage reply = Call(kProperties, "Get", {kPlayer, property});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap Metadata() { return qdbus_cast<QVariantMap>(Get("Metadata").value<QDBusArgument>()); }
    QString Status() { return Get("PlaybackStatus").toString(); }

    // Lets the clip play for a while, the fake clock keeping pace with the real one (the
    // window's timer ticks in real time: the time passes on purpose).
    void PlayFor(int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += 50) {
            Media().Advance(50);
            QTest::qWait(50);
        }
    }
    // The service looks again once the handlers have run and sends its signals then. The bus
    // keeps one sender's messages in order, so once the answer to a later call is in, so are
    // the signals before it; their deliveries are queued for this thread, and run here.
    void LetClientsHear()
    {
        Get("PlaybackStatus");
        QCoreApplication::processEvents();
    }

    PrivateBus bus;
    std::unique_ptr<TForm1MediaControls> controls;
    std::unique_ptr<MprisService> service;
    std::unique_ptr<QDBusConnection> client;
    SignalRecorder recorder;
};

TEST_F(Mpris, TransportRequestsActAsTheWindowsControls)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    EXPECT_EQ(Status(), "Stopped");

    Player("Play");   // "Play" from NotReady opens the current entry
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    EXPECT_EQ(Status(), "Playing");
    Player("Play");   // already playing: not started over, as a second "Play" click would
    EXPECT_EQ(Media().opens, 1);

    Player("Pause");
    EXPECT_EQ(Status(), "Paused");
    Player("Pause");  // already paused: "Pausa" would resume, the request does not
    EXPECT_EQ(Status(), "Paused");
    Player("PlayPause");
    EXPECT_EQ(Status(), "Playing");
    EXPECT_EQ(form->Label1->Caption(), "  Clip 1/2") << "\"Play\" while paused writes the counter";

    Player("Next");
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(form->Lista->ItemIndex(), 1);
    EXPECT_EQ(form->Label1->Caption(), "  Clip 2/2");
    EXPECT_FALSE(Get("CanGoNext").toBool());
    EXPECT_TRUE(Get("CanGoPrevious").toBool());
    Player("Next");   // the last entry: nothing moves
    EXPECT_EQ(Media().opens, 2);

    Player("Previous");
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    PlayFor(200);
    Player("Stop");
    EXPECT_EQ(Status(), "Stopped");
    EXPECT_EQ(form->Player->Position(), 0);
    EXPECT_EQ(form->Slider->Value(), 0);
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(Mpris, MetadataNamesTheOpenClip)
{
    const std::string path = "/videos/Prova video\xE9.avi";   // not UTF-8
    Media().AddClip(path, {4000, true});
    FillList({path}, 0);
    EXPECT_EQ(Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
              "/org/mpris/MediaPlayer2/TrackList/NoTrack");

    Player("Play");
    const QVariantMap metadata = Metadata();
    EXPECT_TRUE(metadata.value("mpris:trackid").value<QDBusObjectPath>().path().startsWith("/io/github/sequora/"));
    EXPECT_EQ(metadata.value("mpris:length").toLongLong(), 4000000);
    EXPECT_EQ(metadata.value("xesam:url").toString(), "file:///videos/Prova%20video%E9.avi");
    EXPECT_TRUE(metadata.value("xesam:title").toString().startsWith("Prova video"));
    PlayFor(300);
    EXPECT_NEAR(Get("Position").toLongLong(), 300000, 1000);
}

TEST_F(Mpris, SeekingActsAsASliderDrag)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    Player("Play");
    const QDBusObjectPath track = Metadata().value("mpris:trackid").value<QDBusObjectPath>();

    Player("SetPosition", {QVariant::fromValue(track), qlonglong(600000)});
    EXPECT_EQ(Media().Position(), 600);
    EXPECT_EQ(form->Slider->Value(), 600);
    EXPECT_EQ(Status(), "Playing") << "the release plays on from the new place";

    Player("Seek", {qlonglong(-200000)});
    EXPECT_EQ(Media().Position(), 400);
    Player("Seek", {qlonglong(-5000000)});
    EXPECT_EQ(Media().Position(), 0) << "a seek before the start goes to the start";

    // Ignored: a stale track, a place outside the clip.
    Player("SetPosition", {QVariant::fromValue(QDBusObjectPath("/io/github/sequora/Sequora/Track/99")), qlonglong(500000)});
    Player("SetPosition", {QVariant::fromValue(track), qlonglong(1000001)});
    EXPECT_EQ(Media().Position(), 0);

    LetClientsHear();
    EXPECT_EQ(recorder.seeks, (std::vector<qlonglong>{600000, 400000, 0}));

    Player("Seek", {qlonglong(2000000)});   // past the end: the next entry
    EXPECT_EQ(Media().OpenName(), "sound.wav");
}

// Offsets at the ends of their range, from a place inside the clip: no overflow, and the place
// they name is past the end or before the start.
TEST_F(Mpris, TheLongestSeeksGoPastTheEndOrToTheStart)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    Player("Play");
    PlayFor(200);
    Player("Seek", {std::numeric_limits<qlonglong>::min()});
    EXPECT_EQ(Media().Position(), 0);
    EXPECT_EQ(Media().OpenName(), "clip.avi");
    PlayFor(200);
    Player("Seek", {std::numeric_limits<qlonglong>::max()});
    EXPECT_EQ(Media().OpenName(), "sound.wav") << "past the end: the next entry";
    EXPECT_EQ(Status(), "Playing");
}

TEST_F(Mpris, AFailureAnswersTheCallerAndShowsTheErrorBox)
{
    FillList({"clip.avi"}, 0);
    const QDBusMessage stop = Player("Stop");   // no clip open
    EXPECT_EQ(stop.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(stop.errorMessage(), "No MCI device open.") << "the caller reads what the box shows";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.errorBoxes.empty(); }, 5000));
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "No MCI device open.");

    form->Lista->Clear();
    FillList({"broken.avi"}, 0);
    const QDBusMessage play = Player("Play");
    EXPECT_EQ(play.errorMessage().toStdString(), FakeMediaDevice::kOpenError + std::string("."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.errorBoxes.size() == 2; }, 5000))
        << dialogs.errorBoxes.size() << " error boxes";
}

// Requests that come while a clip opens wait for the open and run one after the other, never
// inside it; each caller is answered once its request has run.
TEST_F(Mpris, RequestsDuringAnOpenRunOneAtATimeAndAreAnsweredWhenTheyHaveRun)
{
    const int violations = EventDoorProbe::Violations();
    FillList({"clip.avi", "sound.wav", "short.avi", "picture.jpg"}, 0);
    Media().openWaitMs = 300;
    std::vector<QDBusPendingCall> calls;
    auto next = [&] {
        calls.push_back(client->asyncCall(QDBusMessage::createMethodCall(
            service->ServiceName(), MprisService::kObjectPath, kPlayer, "Next")));
    };
    next();
    // The other two come while the first one's open waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Media().opens == 1; }, 5000));
    next();
    next();
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::all_of(calls.begin(), calls.end(),
                                                         [](const auto& c) { return c.isFinished(); }); }, 5000));
    for (const QDBusPendingCall& call : calls)
        EXPECT_EQ(call.reply().type(), QDBusMessage::ReplyMessage) << call.reply().errorMessage().toStdString();
    EXPECT_EQ(form->Lista->ItemIndex(), 3);
    EXPECT_EQ(Media().OpenName(), "picture.jpg");
    EXPECT_EQ(Media().opens, 3);
    EXPECT_EQ(EventDoorProbe::Violations(), violations);
}

// An error box shows where the user can answer it: after the wait, and what comes meanwhile
// waits for the box to close.
TEST_F(Mpris, ARequestBehindAnErrorBoxWaitsForItToClose)
{
    FillList({"broken.avi", "clip.avi"}, 0);
    Media().openWaitMs = 200;
    dialogs.openForMs = 300;
    QDBusPendingCall play = client->asyncCall(QDBusMessage::createMethodCall(
        service->ServiceName(), MprisService::kObjectPath, kPlayer, "Play"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Media().opens == 1; }, 5000));   // the open is waiting
    QDBusPendingCall next = client->asyncCall(QDBusMessage::createMethodCall(
        service->ServiceName(), MprisService::kObjectPath, kPlayer, "Next"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return play.isFinished() && next.isFinished(); }, 5000));
    EXPECT_EQ(play.reply().errorMessage().toStdString(), FakeMediaDevice::kOpenError + std::string("."));
    EXPECT_EQ(next.reply().type(), QDBusMessage::ReplyMessage);
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_FALSE(dialogs.errorBoxes[0].openedInAWait);
    EXPECT_EQ(Media().OpenName(), "clip.avi") << "\"successivo\" ran once the box had closed";
}

// Behind the file dialog, a request waits for the user to close it.
TEST_F(Mpris, ARequestWaitsBehindTheFileDialog)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    dialogs.openForMs = 300;
    dialogs.CancelNext();
    std::optional<QDBusPendingCall> next;
    QTimer::singleShot(50, [&] {
        next.emplace(client->asyncCall(QDBusMessage::createMethodCall(
            service->ServiceName(), MprisService::kObjectPath, kPlayer, "Next")));
    });
    Click(form->SpeedButton4);   // "Apri File Video": the dialog stays open a while
    EXPECT_EQ(form->Lista->ItemIndex(), 0) << "nothing moved behind the dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return next && next->isFinished(); }, 5000));
    EXPECT_EQ(form->Lista->ItemIndex(), 1);
}

TEST_F(Mpris, ClientsHearOfChangesOnlyWhenTheyHappen)
{
    FillList({"clip.avi", "sound.wav"}, 0);
    Player("Play");
    LetClientsHear();
    recorder.changes.clear();

    PlayFor(600);   // steady playback is no news
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_TRUE(recorder.seeks.empty());

    Click(form->Image8);   // the user pauses in the window
    LetClientsHear();
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].value("PlaybackStatus").toString(), "Paused");

    Click(form->Image10);   // a step of a tenth of the clip
    LetClientsHear();
    ASSERT_EQ(recorder.seeks.size(), 1u);
    EXPECT_EQ(recorder.seeks[0], qlonglong(Media().Position()) * 1000);

    recorder.changes.clear();
    Click(form->VideoAvanti);   // another clip, and no further entry after it
    LetClientsHear();
    ASSERT_EQ(recorder.changes.size(), 1u);
    const QVariantMap& changed = recorder.changes[0];
    EXPECT_EQ(changed.value("PlaybackStatus").toString(), "Playing");
    EXPECT_EQ(changed.value("CanGoNext"), QVariant(false));
    EXPECT_EQ(changed.value("CanGoPrevious"), QVariant(true));
    EXPECT_TRUE(changed.contains("Metadata"));
}

TEST_F(Mpris, VolumeIsTheTrackBarsPosition)
{
    EXPECT_NEAR(Get("Volume").toDouble(), 30000 / 65535.0, 1e-9);
    MixerDevice().writes.clear();
    const QDBusMessage set = Call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(0.5))});
    EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    EXPECT_EQ(form->TrackBar->Position(), 32768);
    ASSERT_EQ(MixerDevice().writes.size(), 2u) << "volume, then mute, as a move of the track bar";
    EXPECT_EQ(MixerDevice().writes[0].values, (MixerValues{32768, 32768}));

    // The mixer reports a change made elsewhere; the track bar follows, and so do clients
    // (once they have heard of the change they asked for).
    LetClientsHear();
    recorder.changes.clear();
    MixerDevice().lines[0].controls[0].values = {6553, 6553};
    MixerDevice().RaiseControlChange(0);
    LetClientsHear();
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_NEAR(recorder.changes[0].value("Volume").toDouble(), 0.1, 1e-4);
}

class MprisWithoutMixer : public Mpris {
protected:
    std::vector<FakeMixerDevice::Line> MixerLines() const override { return {}; }
};

// Out of range is the nearest end; NaN names no volume and leaves the track bar where it is.
TEST_F(Mpris, VolumeSetsOutOfRangeAreClamped)
{
    struct Case {
        double volume;
        int position;
    };
    const Case cases[] = {{0.25, 16384}, {std::numeric_limits<double>::infinity(), 65535}, {std::nan(""), 65535},
                          {-0.5, 0}, {1e308, 65535}, {-std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) {
        const QDBusMessage set = Call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(c.volume))});
        EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << c.volume;
        LetClientsHear();   // the move waits for its turn
        EXPECT_EQ(form->TrackBar->Position(), c.position) << c.volume;
    }
}

// One rate: 1.0 is taken, 0.0 pauses, any other changes nothing.
TEST_F(Mpris, RateIsOneAndZeroPauses)
{
    FillList({"clip.avi"}, 0);
    Player("Play");
    for (double rate : {1.0, 2.0, 0.5, -1.0, std::nan("")}) {
        const QDBusMessage set = Call(kProperties, "Set", {kPlayer, "Rate", QVariant::fromValue(QDBusVariant(rate))});
        EXPECT_EQ(set.type(), QDBusMessage::ReplyMessage) << rate << ": " << set.errorMessage().toStdString();
        EXPECT_EQ(Get("Rate").toDouble(), 1.0) << rate;
        EXPECT_EQ(Status(), "Playing") << rate;
    }
    Call(kProperties, "Set", {kPlayer, "Rate", QVariant::fromValue(QDBusVariant(0.0))});
    EXPECT_EQ(Status(), "Paused");
}

TEST_F(MprisWithoutMixer, AVolumeSetWithoutAMixerChangesNothing)
{
    Call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(0.5))});
    LetClientsHear();
    EXPECT_EQ(form->TrackBar->Position(), 0);
}

TEST_F(Mpris, OpenUriTakesOnlyAnExistingLocalFile)
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.path()) + "/clip \xE9.avi";
    std::ofstream(file.constData()) << "not a video";
    const QString fileUri = "file://" + QString::fromLatin1(file.toPercentEncoding("/"));

    for (const QString& refused : {QString("http://example.com/clip.avi"), QString("file://elsewhere" + dir.path()),
                                   QString("clip.avi"), QString("file://" + dir.path()), QString("file:///dev/null"),
                                   fileUri + "%00.txt", fileUri + "?x=1", QString("file:///no/such/file.avi")}) {
        const QDBusMessage reply = Player("OpenUri", {refused});
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << refused.toStdString();
    }
    QTest::qWait(20);   // nothing may reach the list: only time shows it
    EXPECT_EQ(form->Lista->Count(), 0);

    // A file that cannot be opened stays in the list, and the caller hears why, as the error
    // box says it.
    const QDBusMessage failed = Player("OpenUri", {fileUri});
    EXPECT_EQ(failed.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(failed.errorMessage(), "Unknown error code.");
    ASSERT_EQ(form->Lista->Count(), 1);
    EXPECT_EQ(form->Lista->Entry(0), file.toStdString()) << "the file's bytes, exactly";

    Media().AddClip(file.toStdString(), {});
    EXPECT_EQ(Player("OpenUri", {fileUri}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(form->Lista->Count(), 2);
    EXPECT_EQ(form->Player->OpenFileName(), file.toStdString());
    ::unlink(file.constData());
}

// A list file's entries are appended, and the first of them plays.
TEST_F(Mpris, OpenUriOfAListPlaysItsFirstEntry)
{
    QTemporaryDir dir;
    const std::string list = QFile::encodeName(dir.path()).toStdString() + "/films.le";
    std::ofstream(list, std::ios::binary) << "sound.wav\r\nclip.avi\r\n";
    FillList({"short.avi"}, 0);

    const QDBusMessage reply = Player("OpenUri", {"file://" + QString::fromStdString(list)});
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(form->Lista->Entries(), (std::vector<std::string>{"short.avi", "sound.wav", "clip.avi"}));
    EXPECT_EQ(form->Lista->ItemIndex(), 1);
    EXPECT_EQ(Media().OpenName(), "sound.wav");
    EXPECT_EQ(Status(), "Playing");
    EXPECT_EQ(form->Label1->Caption(), "  Clip 2/3");
}

TEST_F(Mpris, RaiseBringsBackTheWindowAndQuitClosesItAsChiudiDoes)
{
    form->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }, 1000));
    Call("org.mpris.MediaPlayer2", "Raise");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized() && form->isVisible(); }, 1000));

    const QDBusMessage quit = Call("org.mpris.MediaPlayer2", "Quit");
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 1000));
}

TEST_F(Mpris, ASecondPlayerTakesANameOfItsOwn)
{
    TForm1MediaControls otherControls(*form);
    MprisService other(otherControls, bus.Connect("second"));
    EXPECT_EQ(other.ServiceName(), QString(MprisService::kBaseName) + ".instance" + QString::number(getpid()));
}

} // namespace

#include "mpris_test.moc"
