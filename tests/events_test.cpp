// The one door every handler goes through: what comes while a handler waits for a device runs
// after it, in the order it came, the user's own clicks included; behind a modal dialog only
// the timer, the player's notify and the mixer's change run; a handler never runs inside
// another.
#include "components/application/EventDoorProbe.h"
#include "FakeDialogs.h"
#include "components/application/Events.h"
#include "components/controls/SpeedButton.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Runs the event loop for a while inside the guard's marker, as a device's wait or a modal
// dialog does.
template <class Marker>
void LoopUnder(int ms, const std::function<void()>& meanwhile)
{
    const Marker marker;
    QEventLoop loop;
    QTimer::singleShot(10, meanwhile);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class EventDoorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(200, 100);
        button = PlaceControl<TSpeedButton>(&window, 10, 10, 60, 30);
        button->OnClick = [this](TObject*) { Note("click"); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void Note(const std::string& what) { ran.push_back(what); }
    std::function<void()> Noting(const std::string& what)
    {
        return [this, what] { Note(what); };
    }
    // A press and release of the button, as the window system delivers them to the window.
    void ClickButton()
    {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    }
    // Lets queued work run until this many handlers have run.
    void SettleUntilRan(std::size_t count)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= count; }, 5000)) << ran.size() << " ran";
    }

    QWidget window;
    TSpeedButton* button = nullptr;
    std::vector<std::string> ran;
};

TEST_F(EventDoorTest, WhatComesDuringAWaitRunsAfterTheHandlerInTheOrderItCame)
{
    const int violations = EventDoorProbe::Violations();
    EventDoor::Run([&] {
        LoopUnder<TEventHold>(200, [&] {
            ClickButton();                                                       // the user's click
            EventDoor::Enter(TEventSource::Request, Noting("media control"));    // a request
            RaiseEventFrom(TEventSource::Request, TNotifyEvent([this](TObject*) { Note("key"); }), nullptr);
            EventDoor::Enter(TEventSource::Background, Noting("notify"));
        });
        Note("handler ends");
    });
    SettleUntilRan(5);
    EXPECT_EQ(ran, (std::vector<std::string>{"handler ends", "click", "media control", "key", "notify"}));
    EXPECT_EQ(EventDoorProbe::Violations(), violations);
}

TEST_F(EventDoorTest, BehindAModalDialogOnlyBackgroundEventsRunAndRequestsWaitForItToClose)
{
    EventDoor::Run([&] {
        LoopUnder<TModalScope>(200, [&] {
            EventDoor::Enter(TEventSource::Request, Noting("media control"));
            EventDoor::Enter(TEventSource::Background, Noting("timer"));
            QTimer::singleShot(20, [&] { Note("dialog still open"); });
        });
        Note("dialog closed");
    });
    SettleUntilRan(4);
    EXPECT_EQ(ran, (std::vector<std::string>{"timer", "dialog still open", "dialog closed", "media control"}));
}

// A background event that comes behind a dialog, and itself waits for a device, holds the rest.
TEST_F(EventDoorTest, NothingRunsInsideAWaitBehindADialog)
{
    EventDoor::Run([&] {
        LoopUnder<TModalScope>(300, [&] {
            EventDoor::Enter(TEventSource::Background, [&] {
                LoopUnder<TEventHold>(100, [&] {
                    EventDoor::Enter(TEventSource::Background, Noting("second notify"));
                });
                Note("first notify ends");
            });
        });
    });
    SettleUntilRan(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"first notify ends", "second notify"}));
}

TEST_F(EventDoorTest, AHandlerRunInsideAWaitIsCountedAsAFault)
{
    const QByteArray strict = qgetenv("SEQUORA_STRICT_EVENTS");
    qunsetenv("SEQUORA_STRICT_EVENTS");
    const int before = EventDoorProbe::Violations();
    {
        const TEventHold hold;
        EventDoor::Run([] {});
    }
    EXPECT_EQ(EventDoorProbe::Violations(), before + 1);
    if (!strict.isNull())
        qputenv("SEQUORA_STRICT_EVENTS", strict);
}

// The error box of a request that came during a wait opens after it, where the user can
// answer it.
TEST_F(EventDoorTest, AFailingRequestShowsItsErrorAfterTheWait)
{
    FakeDialogs dialogs;
    EventDoor::Run([&] {
        LoopUnder<TEventHold>(100, [&] {
            EventDoor::Enter(TEventSource::Request, [] { throw std::runtime_error("No MCI device open"); });
        });
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.errorBoxes.empty(); }, 5000));
    ASSERT_EQ(dialogs.errorBoxes.size(), 1u);
    EXPECT_EQ(dialogs.errorBoxes[0].text, "No MCI device open.");
    EXPECT_FALSE(dialogs.errorBoxes[0].openedInAWait);
}

// Everything that follows the window's state hears that handlers ran, once for handlers that
// ran in a row; a listener that has ended hears nothing.
TEST_F(EventDoorTest, EveryListenerHearsOnceThatHandlersRan)
{
    int first = 0, second = 0, ended = 0;
    const THandlersRanListener one([&] { ++first; });
    const THandlersRanListener two([&] { ++second; });
    {
        const THandlersRanListener gone([&] { ++ended; });
    }
    EventDoor::Run([] {});
    EventDoor::Run([] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return first > 0 && second > 0; }));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ended, 0);
}

// A listener ended by another while they are told is not called afterwards.
TEST_F(EventDoorTest, AListenerEndedWhileListenersAreToldIsNotCalled)
{
    int heardByLater = 0;
    bool heardByFirst = false;
    std::optional<THandlersRanListener> later;
    const THandlersRanListener first([&] {
        heardByFirst = true;
        later.reset();
    });
    later.emplace([&] { ++heardByLater; });
    EventDoor::Run([] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return heardByFirst; }));
    EXPECT_EQ(heardByLater, 0);
}

} // namespace
