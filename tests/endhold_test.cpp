// The end of a clip reaches the slider before its notify, with the window's own timers: the
// 10 ms position tick falls due before the player's end hold runs out, and Qt runs the timers
// that are due in the order of their deadlines, also when the window thread was held up past
// both. Whatever the tick's phase at the end, and however late the thread comes back, the list
// moves on.
#include "WindowFixture.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

class EndHold : public WindowFixture {};

TEST_F(EndHold, TheTickReadsTheEndBeforeTheNotifyWhateverTheDelay)
{
    FillList({"clip.avi", "short.avi"}, 0);
    int notifies = 0;
    std::vector<int> sliderAtNotify;
    const TNotifyEvent notify = form->Player->OnNotify;
    form->Player->OnNotify = [&, notify](TObject* sender) {
        ++notifies;
        sliderAtNotify.push_back(form->Slider->Value());
        notify(sender);
    };
    for (int delayMs : {0, 3, 7, 12, 24, 26, 40, 80}) {
        for (int phaseMs : {0, 4, 8}) {
            SCOPED_TRACE("phase " + std::to_string(phaseMs) + " ms, held up " + std::to_string(delayMs) + " ms");
            form->Lista->SetItemIndex(0);
            form->ListaDblClick(form->Lista);
            ASSERT_EQ(form->Player->Mode(), mpPlaying);
            QTest::qWait(20 + phaseMs);   // the tick runs, at some phase
            const int before = notifies;
            Media().Advance(100000);
            // The window thread is busy elsewhere: both timers may fall due meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ASSERT_TRUE(QTest::qWaitFor([&] { return notifies > before; }, 2000));
            EXPECT_EQ(sliderAtNotify.back(), 1000) << "the tick read the end before the notify";
            EXPECT_EQ(form->Lista->ItemIndex(), 1) << "the list moved on";
        }
    }
}

// A clip that ends behind a dialog (the file dialog, an error box): the tick and the hold run
// behind it as before, so the list moves on with the slider at the end, the dialog still open.
TEST_F(EndHold, AClipEndingBehindADialogStillMovesTheListOn)
{
    FillList({"clip.avi", "short.avi"}, 0);
    int notifies = 0;
    int sliderAtNotify = -1;
    const TNotifyEvent notify = form->Player->OnNotify;
    form->Player->OnNotify = [&, notify](TObject* sender) {
        ++notifies;
        sliderAtNotify = form->Slider->Value();
        notify(sender);
    };
    form->Lista->SetItemIndex(0);
    form->ListaDblClick(form->Lista);
    ASSERT_EQ(form->Player->Mode(), mpPlaying);
    QTest::qWait(20);
    int indexBehindTheDialog = -1;
    EventDoor::Run([&] {
        const TModalScope dialog;
        Media().Advance(100000);
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        indexBehindTheDialog = form->Lista->ItemIndex();
    });
    EXPECT_EQ(notifies, 1);
    EXPECT_EQ(sliderAtNotify, 1000) << "the tick read the end before the notify";
    EXPECT_EQ(indexBehindTheDialog, 1) << "the list moved on behind the dialog";
}

} // namespace
