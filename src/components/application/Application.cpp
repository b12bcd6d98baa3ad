#include "components/application/Application.h"

#include "components/application/DefaultErrorBox.h"
#include "components/application/DialogHost.h"
#include "components/base/Termination.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {
const char* const kDefaultTitle = "Sequora";

bool eventLoopRunning = false;

// Ends the program's event loop as "Chiudi" would. Before it runs, a quit does nothing: the
// loops that run then (a message box shown while the window is built, a device's wait while
// the first files load) are ended instead, every loop started afterwards ends at once, and Run
// returns without starting the event loop.
void EndEventLoops()
{
    if (eventLoopRunning)
        QApplication::quit();
    else
        QCoreApplication::exit(0);
}
} // namespace

// A request to end (SIGTERM at logout, SIGINT, SIGHUP) ends the event loop, so the window closes
// and releases its devices as on "Chiudi". The signals are blocked before any thread exists and
// read by a thread of their own from a descriptor, so no library's own handler can swallow them
// and a window thread stuck in one step (a read from a network file system that does not
// answer, a device that hangs while it is released) cannot keep them from being acted on: a
// process still there kAnswerTime after a request ends at once, as soon as no step that must
// not be cut (a list being rewritten in place) runs. Nothing saved is lost that way: a list
// save either replaces the file whole or has not touched it.
class TerminationSignals {
public:
    // The requests, blocked on the calling thread and on every thread it starts from then on.
    static sigset_t Block()
    {
        sigset_t requests;
        sigemptyset(&requests);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&requests, signal);
        pthread_sigmask(SIG_BLOCK, &requests, nullptr);
        return requests;
    }

    TerminationSignals()
    {
        const sigset_t requests = Block();
        descriptor = signalfd(-1, &requests, SFD_CLOEXEC | SFD_NONBLOCK);
        stopRequest = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    ~TerminationSignals()
    {
        Stop();
        for (int fd : {descriptor, stopRequest})
            if (fd >= 0)
                ::close(fd);
    }

    // Starts reading the requests; the application object must exist.
    void Watch()
    {
        if (descriptor >= 0 && stopRequest >= 0)
            reader = std::thread([this] { ReadRequests(); });
    }
    // Stops reading them, before the application object goes.
    void Stop()
    {
        if (!reader.joinable())
            return;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopRequest, &one, sizeof one);
        reader.join();
    }
    // A request came (before the event loop ran, it could not end it).
    bool Requested() const { return requested != 0; }

private:
    static constexpr std::chrono::milliseconds kAnswerTime{2000};

    void ReadRequests()
    {
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> deadline;
        for (;;) {
            int timeout = -1;
            if (deadline) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
                timeout = static_cast<int>(std::max<decltype(left)>(left, 0));
            }
            pollfd watched[] = {{descriptor, POLLIN, 0}, {stopRequest, POLLIN, 0}};
            const int ready = ::poll(watched, 2, timeout);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (watched[1].revents != 0)
                return;
            if (ready == 0)
                EndNow(requested); // the window thread is stuck in one step
            signalfd_siginfo info;
            while (::read(descriptor, &info, sizeof info) == sizeof info) {
                requested = static_cast<int>(info.ssi_signo);
                NoteEndRequested();
                if (deadline)
                    continue; // already on its way out
                deadline = Clock::now() + kAnswerTime;
                QMetaObject::invokeMethod(QCoreApplication::instance(), &EndEventLoops,
                                          Qt::QueuedConnection);
            }
        }
    }

    [[noreturn]] static void EndNow(int signal)
    {
        EndTerminationDeferrals();
        std::_Exit(128 + signal);
    }

    int descriptor = -1;
    int stopRequest = -1;
    std::atomic<int> requested = 0; // the signal of the last request
    std::thread reader;
};

// Threads take the locale as it stands when they start, and never see it change under them but
// for the application object's own setting of the user's locale, which Qt makes.
void TApplication::PrepareProcess()
{
    TerminationSignals::Block();
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
}

TApplication::TApplication(int& argc, char** argv)
    : termination(std::make_unique<TerminationSignals>()),
      app(std::make_unique<QApplication>(argc, argv)), title(kDefaultTitle)
{
    termination->Watch();
    LoadQtTranslations();
    // The media library reads numbers with the C library; Qt sets the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    Application = this;
}

// Qt's own texts (the file dialogs, the standard buttons) in the system's language. The
// program's own texts are Italian whatever the language; without Qt's translation for the
// language (or in the C locale) Qt's texts stay English.
void TApplication::LoadQtTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator.get());
        qtTexts = std::move(translator);
    }
}

TApplication::~TApplication()
{
    termination->Stop();
    Application = nullptr;
    SetErrorBoxCaption(QString());
}

void TApplication::Initialize()
{
    QApplication::setQuitOnLastWindowClosed(true);
}

DialogHost& TApplication::Dialogs()
{
    if (installedDialogs)
        return *installedDialogs;
    if (!qtDialogs)
        qtDialogs = DialogHost::MakeQtDialogs();
    return *qtDialogs;
}

void TApplication::SetIcon(const QIcon& icon)
{
    QApplication::setWindowIcon(icon);
}

void TApplication::SetTitle(const QString& value)
{
    title = value;
    QApplication::setApplicationName(value);
    SetErrorBoxCaption(value);
}

int TApplication::Run()
{
    // A request that came before the loop ran (while the window was built or a file handed
    // over at start was loaded) has already ended what ran then.
    if (termination->Requested())
        return 0;
    eventLoopRunning = true;
    const int result = QApplication::exec();
    eventLoopRunning = false;
    return result;
}

