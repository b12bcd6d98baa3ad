// The video window's rules of its own: the size a clip opens at (its own, or the largest of
// its shape within 80 % of the screen's room), the engine's names for the keys it passes on to
// the engine's bindings, and its part in the program's end.
#include "devices/VideoWindow.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(VideoWindowTest, OpensAtTheClipsSizeWithinMostOfTheScreen)
{
    const QSize room(1280, 800);   // 80 %: 1024 x 640
    struct Case {
        QSize video;
        QSize want;
    } cases[] = {
        {{320, 240}, {320, 240}},      // small: its own size
        {{1024, 640}, {1024, 640}},    // exactly at the bound
        {{1920, 1080}, {1024, 576}},   // too wide: the width decides
        {{720, 1280}, {360, 640}},     // too high: the height decides
        {{4000, 100}, {1024, 25}},     // a thin strip keeps its shape
        {{0, 0}, {0, 0}},              // nothing to show
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitVideoSize(c.video, room), c.want) << c.video.width() << "x" << c.video.height();
}

TEST(VideoWindowTest, NamesKeysAsTheEnginesBindingsDo)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        std::string want;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, " ", "SPACE"},
        {Qt::Key_Right, Qt::NoModifier, "", "RIGHT"},
        {Qt::Key_Left, Qt::KeypadModifier, "", "LEFT"},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", "ESC"},
        {Qt::Key_F, Qt::NoModifier, "f", "f"},
        {Qt::Key_F, Qt::ShiftModifier, "F", "F"},          // Shift is in the text
        {Qt::Key_F, Qt::ControlModifier, "\x06", "Ctrl+f"}, // not the "f" binding
        {Qt::Key_Space, Qt::AltModifier, " ", "Alt+SPACE"},
        {Qt::Key_F5, Qt::NoModifier, "", "F5"},
        {Qt::Key_MediaPlay, Qt::NoModifier, "", "PLAY"},
        {Qt::Key_MediaTogglePlayPause, Qt::NoModifier, "", "PLAYPAUSE"},
        {Qt::Key_MediaPause, Qt::NoModifier, "", "PAUSE"},
        {Qt::Key_MediaStop, Qt::NoModifier, "", "STOP"},
        {Qt::Key_MediaNext, Qt::NoModifier, "", "NEXT"},
        {Qt::Key_MediaPrevious, Qt::NoModifier, "", "PREV"},
        {Qt::Key_Shift, Qt::ShiftModifier, "", ""},          // no key of its own
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineKeyName(c.key, c.modifiers, c.text), c.want) << c.want;
}

// The program's end closes the windows that show, and Qt gives the end up (it ignores the
// request) for a window that stays open, as the video window does when it is closed (that is
// the engine's to answer). Nor may the end destroy its native window, which holds the engine's
// own while the engine still ends.
TEST(VideoWindowTest, TheProgramsEndHidesTheWindowAndKeepsItsNativeWindow)
{
    VideoWindow window(nullptr);
    window.show();
    ASSERT_TRUE(window.isVisible());
    const WId native = window.winId();
    bool endTaken = false;
    QTimer::singleShot(0, qApp, [&endTaken] {
        QEvent end(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &end);
        endTaken = end.isAccepted();
        QCoreApplication::exit(0);   // the event loop ends either way
    });
    QApplication::exec();
    EXPECT_TRUE(endTaken) << "the program's end was given up";
    EXPECT_FALSE(window.isVisible());
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_NE(window.windowHandle()->handle(), nullptr) << "the native window was destroyed";
    EXPECT_EQ(window.winId(), native);
}

} // namespace
