// Files whose reads never return (a network share that stopped answering), on a file system
// made for the test, under the media player over the real libmpv device (vo=null, ao=null).
#include "Clips.h"
#include "MpvPlayer.h"
#include "components/base/Exceptions.h"
#include "devices/FileProbe.h"
#include "devices/MpvDevice.h"
#include "media/MediaPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <unistd.h>

namespace {

int CountOf(const char* folder)
{
    return static_cast<int>(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

class StallFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SEQUORA_MPV_VO", "null", 1);
        setenv("SEQUORA_MPV_AO", "null", 1);
    }

    void SetUp() override
    {
#ifndef SEQUORA_STALL_FS
        GTEST_SKIP() << "built without libfuse3: no file system that stalls";
#else
        if (::geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "needs /dev/fuse and root to mount the stalling file system";
        // A mount point of this process alone: runs of the suite side by side share the clips
        // folder, and one run's unmount would take another's share away.
        mount = Clips::Folder() + "/stalled-" + std::to_string(::getpid());
        QDir().mkpath(QString::fromStdString(mount));
        Unmount();
        // A clip of 30 s whose index comes first: it opens from the first half of its bytes.
        const QString clip = QString::fromStdString(Clips::Folder() + "/long.mp4");
        if (!QFile::exists(clip))
            QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "testsrc=size=160x120:rate=25:duration=30", "-c:v", "mpeg4",
                                         "-movflags", "+faststart", clip});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("STALL_SOURCE", clip);
        fileSystem.setProcessEnvironment(environment);
        fileSystem.start(SEQUORA_STALL_FS, {QString::fromStdString(mount), "-f"});
        ASSERT_TRUE(fileSystem.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Mounted(); }, 5000)) << "the file system did not mount";
        player = PlayerOverMpv(device);
        device->SetOpenTimeout(1000);
#endif
    }

    void TearDown() override
    {
        player.reset();
        if (fileSystem.state() != QProcess::NotRunning) {
            // Taken down, the file system answers every stuck read with an error.
            fileSystem.kill();
            fileSystem.waitForFinished();
            Unmount();
            EXPECT_TRUE(QTest::qWaitFor([] { return FileProbe::Running() == 0; }, 5000));
        }
        if (!mount.empty())
            QDir().rmdir(QString::fromStdString(mount));
    }

    void Unmount() const
    {
        QProcess unmount;
        unmount.setStandardErrorFile(QProcess::nullDevice());
        unmount.start("fusermount3", {"-u", "-z", QString::fromStdString(mount)});
        unmount.waitForFinished();
    }

    bool Mounted() const
    {
        QFile mounts("/proc/self/mounts");
        mounts.open(QIODevice::ReadOnly);
        return mounts.readAll().contains((" " + mount + " ").c_str());
    }

    std::string OpenError(const std::string& path)
    {
        try {
            player->FileName = path;
            player->Open();
        } catch (const EMCIDeviceError& error) {
            return error.what();
        }
        return "(opened)";
    }

    std::string mount;
    QProcess fileSystem;
    MpvDevice* device = nullptr;
    std::unique_ptr<TMediaPlayer> player;
};

// A stuck file fails at the open's deadline, holding one small thread and one descriptor while
// it stays stuck, and no engine; further files of its folder fail at once, without a thread,
// while a file of another folder is tried again. A file that answers plays meanwhile.
TEST_F(StallFileTest, AFileThatDoesNotAnswerCostsOneThreadAndNoEngine)
{
    const int threadsBefore = CountOf("/proc/self/task");
    const int descriptorsBefore = CountOf("/proc/self/fd");
    struct Case {
        std::string path;
        std::string reason;
        bool waited;
    };
    const std::vector<Case> cases = {
        {mount + "/share/uno.avi", "took longer than 1 s to open", true},
        {mount + "/share/due.avi", "earlier files in its folder still do not answer", false},
        {mount + "/share/uno.avi", "earlier files in its folder still do not answer", false},
        {mount + "/other/tre.avi", "took longer than 1 s to open", true},
        {mount + "/share/quattro.avi", "earlier files in its folder still do not answer", false},
    };
    for (const Case& stuck : cases) {
        SCOPED_TRACE(stuck.path);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(OpenError(stuck.path), "\"" + stuck.path + "\": " + stuck.reason);
        EXPECT_GE(clock.elapsed(), stuck.waited ? 900 : 0);
        EXPECT_LT(clock.elapsed(), stuck.waited ? 2500 : 200);
        EXPECT_EQ(player->Mode(), mpNotReady);
    }
    EXPECT_EQ(FileProbe::Running(), 2);
    EXPECT_FALSE(device->Command({"stop"})) << "no engine was made for a file that did not answer";
    EXPECT_EQ(MpvDevice::EnginesEnding(), 0);
    EXPECT_LE(CountOf("/proc/self/task"), threadsBefore + 2);
    EXPECT_LE(CountOf("/proc/self/fd"), descriptorsBefore + 2);

    player->FileName = Clips::Avi();
    player->Open();
    int notifies = 0;
    player->OnNotify = [&](TObject*) { ++notifies; };
    player->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifies == 1; }, 5000));
}

// The read-ahead of the list's next file, stuck in a folder that stopped answering, changes
// nothing of the next open: the file read ahead, and another file of its folder, fail as their
// own reads would, at the open's deadline, not at once as if an earlier open had given up
// there. A file of another folder opens meanwhile.
TEST_F(StallFileTest, AStuckReadAheadFailsTheNextOpenAsItsOwnReadWould)
{
    struct Case {
        std::string next;
        std::string opened;
    };
    const std::vector<Case> cases = {
        {mount + "/ahead/uno.avi", mount + "/ahead/uno.avi"},
        {mount + "/beside/uno.avi", mount + "/beside/due.avi"},
        {mount + "/elsewhere/uno.avi", Clips::Avi()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        player->FileName = Clips::Avi();
        player->Open();
        player->OnNextFileName = [&] { return c.next; };
        player->Play();
        player->OnNextFileName = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return player->Position() > 0; }, 5000));
        QElapsedTimer clock;
        clock.start();
        if (c.opened == Clips::Avi()) {
            player->FileName = c.opened;
            EXPECT_NO_THROW(player->Open());
            EXPECT_LT(clock.elapsed(), 900);
            continue;
        }
        EXPECT_EQ(OpenError(c.opened), "\"" + c.opened + "\": took longer than 1 s to open");
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_LT(clock.elapsed(), 2500);
    }
}

// A wait that the program's end cuts short is no open, whatever code the event loop ended
// with; the program then leaves no engine behind for the stuck file.
TEST_F(StallFileTest, TheProgramEndingDuringAnOpenIsNoOpen)
{
    device->SetOpenTimeout(5000);
    QTimer::singleShot(300, [] { QCoreApplication::exit(1); });
    QElapsedTimer clock;
    clock.start();
    player->FileName = mount + "/share/clip.avi";
    EXPECT_THROW(player->Open(), EAbort);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(player->Mode(), mpNotReady);
    // The event loops answer again once the application's own loop has run.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

// A seek whose data does not come fails as the device's failure does, within the seek's time.
TEST_F(StallFileTest, ASeekThatDoesNotFinishFails)
{
    player->FileName = mount + "/half.mp4";
    player->Open();
    ASSERT_EQ(player->Mode(), mpStopped);
    ASSERT_GT(player->Length(), 25000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(player->SetPosition(25000), EMCIDeviceError);
    EXPECT_LT(clock.elapsed(), 6000);
}

} // namespace
