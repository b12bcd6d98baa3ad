// One player per desktop session: the first launch takes the session's name, a later one
// hands its files (made absolute where they were given) to it; what comes before the first
// launch's window can take it is kept until it can.
#include "PrivateBus.h"
#include "desktop/SessionInstance.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Files = std::vector<std::string>;

TEST(SessionInstance, ALaterLaunchHandsItsFilesToTheFirst)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.Started()) << "dbus-daemon did not start";
    TSessionInstance first(bus.Connect("first"));
    ASSERT_TRUE(first.First());

    TSessionInstance later(bus.Connect("later"));
    ASSERT_FALSE(later.First());
    // Before the first one's window can take them (it is still being built).
    ASSERT_TRUE(later.HandOver({"/videos/a.avi", "relative b.avi", "/videos/non-UTF-8 \xE9.avi"}));
    ASSERT_TRUE(later.HandOver({}));   // a launch without files: the window comes to the front

    std::vector<Files> taken;
    first.TakeHandedOver([&](const Files& files) { taken.push_back(files); });
    const std::string here = std::filesystem::current_path().native();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], (Files{"/videos/a.avi", here + "/relative b.avi", "/videos/non-UTF-8 \xE9.avi"}));
    EXPECT_TRUE(taken[1].empty());

    ASSERT_TRUE(later.HandOver({"/videos/c.avi"}));
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[2], Files{"/videos/c.avi"});
}

// Once the first player has ended, the next launch is the session's player.
TEST(SessionInstance, TheNameIsFreeAgainWhenThePlayerEnds)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.Started()) << "dbus-daemon did not start";
    {
        TSessionInstance first(bus.Connect("first"));
        ASSERT_TRUE(first.First());
    }
    TSessionInstance next(bus.Connect("next"));
    EXPECT_TRUE(next.First());
}

// Without a session bus every launch is a program of its own.
TEST(SessionInstance, WithoutABusEveryLaunchIsItsOwnPlayer)
{
    TSessionInstance alone(QDBusConnection(QStringLiteral("no bus")));
    EXPECT_TRUE(alone.First());
}

} // namespace
