// A request to end the program (SIGTERM at logout, SIGINT, SIGHUP) is acted on also when the
// window thread is stuck in one step, and never cuts a step that defers the end. Each case runs
// in a fresh copy of this test program (a death test), whose application object reads the requests.
#include "components/application/Application.h"
#include "components/base/Termination.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

class Termination : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A case that never ends is ended by SIGALRM, which fails the exit test.
constexpr unsigned kGiveUpSeconds = 30;

// The window thread is free: the event loop takes the request and the program ends as on
// "Chiudi", also when the request came before the loop ran (while a file handed over at start
// was loaded).
TEST_F(Termination, AFreeEventLoopEndsAsWhenTheWindowCloses)
{
    for (bool beforeTheLoop : {false, true}) {
        SCOPED_TRACE(beforeTheLoop ? "before the loop" : "while it runs");
        EXPECT_EXIT(
            {
                ::alarm(kGiveUpSeconds);
                if (beforeTheLoop) {
                    ::kill(::getpid(), SIGTERM);
                    ::sleep(1);
                } else {
                    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
                }
                std::fprintf(stderr, "event loop ended with %d\n", Application->Run());
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "event loop ended with 0");
    }
}

// A request that comes while a box runs its own loop before the event loop has started (the
// no-mixer warning while the window is built) ends that loop, and the program ends in order.
TEST_F(Termination, ARequestDuringABoxBeforeTheEventLoopEndsTheBox)
{
    EXPECT_EXIT(
        {
            ::alarm(kGiveUpSeconds);
            QEventLoop box;
            QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
            box.exec();
            std::fprintf(stderr, "box closed, event loop ended with %d\n", Application->Run());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "box closed, event loop ended with 0");
}

// The window thread never comes back to the event loop (a read from a network file system that
// does not answer): the process ends all the same, with the signal's number plus 128.
TEST_F(Termination, AStuckWindowThreadDoesNotKeepTheProgramAlive)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                ::alarm(kGiveUpSeconds);
                ::kill(::getpid(), signal);
                for (;;)
                    ::pause();
            },
            ::testing::ExitedWithCode(128 + signal), "");
    }
}

// A list being rewritten in place is finished before the process ends.
TEST_F(Termination, ADeferredStepEndsBeforeTheProcessDoes)
{
    EXPECT_EXIT(
        {
            ::alarm(kGiveUpSeconds);
            {
                const TTerminationDeferral step;
                ::kill(::getpid(), SIGTERM);
                ::sleep(4); // longer than the event loop is given to take the request
                std::fputs("step finished\n", stderr);
            }
            for (;;)
                ::pause();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "step finished");
}

} // namespace
