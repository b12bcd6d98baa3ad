// The main window over the real devices: libmpv playing clips made with ffmpeg, and the ALSA
// mixer on the test run's PulseAudio server.
#include "Clips.h"
#include "FakeDialogs.h"
#include "SoundServer.h"
#include "UMain.h"
#include "devices/RealDevices.h"

#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for the window over the real device factories. The window is built in SetUp and not as a
// plain member, so that the environment and both factories are in place before its constructor
// runs.
class RealDevices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument, 1, overwrites a value inherited from the shell, so a developer's own
        // setting cannot open a real output.
        setenv("SEQUORA_MPV_VO", "null", 1);
        setenv("SEQUORA_MPV_AO", "null", 1);
        form = std::make_unique<TForm1>();
        form->show();
    }

    FakeDialogs dialogs;
    MediaDeviceFactory::Scoped media{::RealDevices::MakeMediaDevice};
    MixerDeviceFactory::Scoped mixer{::RealDevices::OpenMixerDevice};
    // Declared last and so destroyed first, while the dialogs and both factories still exist.
    std::unique_ptr<TForm1> form;
};

TEST_F(RealDevices, ADoubleClickPlaysTheWholeListInOrderAndStopsAfterTheLast)
{
    for (const std::string& clip : Clips::DistinctAvis(3))
        form->Lista->Append(clip);
    std::vector<int> played;
    // This replaces the handler, so the call has to be passed on to PlayerNotify. The index is
    // read before that, while it still names the clip that ended.
    form->Player->OnNotify = [this, &played](TObject* sender) {
        played.push_back(form->Lista->ItemIndex());
        form->PlayerNotify(sender);
    };

    form->ListaDblClick(form->Lista);

    ASSERT_TRUE(QTest::qWaitFor([&] { return played.size() == 3; }, 15000)) << played.size() << " clips ended";
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(form->Lista->ItemIndex(), 2);
    EXPECT_EQ(form->Player->Mode(), mpStopped);
    EXPECT_EQ(form->Player->Position(), form->Player->Length());
    EXPECT_EQ(form->Slider->Value(), form->Slider->MaxValue());
    EXPECT_TRUE(dialogs.errorBoxes.empty());
}

TEST_F(RealDevices, AClipWhoseLengthReadsZeroDoesNotMoveOn)
{
    form->Lista->Append(Clips::Jpeg());
    form->Lista->Append(Clips::Avi());
    form->ListaDblClick(form->Lista);
    EXPECT_EQ(form->Player->Length(), 0);
    QTest::qWait(1500);   // a move that must not come: only time shows it
    EXPECT_EQ(form->Lista->ItemIndex(), 0);
    EXPECT_EQ(form->Player->FileName, Clips::Jpeg());
}

class RealMixerWindow : public RealDevices {
protected:
    void SetUp() override
    {
        if (!std::getenv("PULSE_SERVER"))
            GTEST_SKIP() << "no sound server of the test run (run through scripts/test.sh)";
        // The sink is set before the window exists, because the test checks what the window reads
        // at its start.
        SetSinkMuted(true);
        SetSinkVolume(32768, 32768);
        RealDevices::SetUp();
    }
};

TEST_F(RealMixerWindow, FollowsAndDrivesTheSinksVolumeAndMute)
{
    EXPECT_TRUE(dialogs.errorMessages.empty());
    EXPECT_EQ(form->TrackBar->Position(), 32768) << "starts at the sink's volume";
    EXPECT_TRUE(form->volumeon->isVisibleTo(form.get())) << "Volume ON even though the sink is muted";

    form->TrackBar->setFocus();
    QTest::keyClick(form->TrackBar, Qt::Key_PageDown);
    // Page Down takes 2 off the position, 32768 to 32766, and both channels get the new value.
    EXPECT_EQ(SinkVolume(), std::make_pair(32766L, 32766L));
    EXPECT_FALSE(SinkMuted()) << "the first move sends the program's mute, off";

    SetSinkVolume(10000, 10000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->TrackBar->Position() == 10000; }, 2000))
        << "the track bar follows a change made elsewhere; it reads " << form->TrackBar->Position();

    form->volumeon->click();
    EXPECT_TRUE(SinkMuted());
    // Muting leaves the volume at 10000, so switching the sound on again needs no remembered
    // value.
    EXPECT_EQ(SinkVolume(), std::make_pair(10000L, 10000L));
}

} // namespace
