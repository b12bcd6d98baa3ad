#include "platform/Application.h"

#include "platform/DialogHost.h"
#include "platform/Events.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QSocketNotifier>
#include <clocale>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

TApplication* Application = nullptr;

namespace {
const char* const kDefaultTitle = "Sequora";
}

// A request to end (SIGTERM at logout, SIGINT, SIGHUP) ends the event loop, so the window closes
// and releases its devices as on "Chiudi". The signals are blocked before any thread exists and
// read from a descriptor, so no library's own handler can swallow them.
class TerminationSignals {
public:
    TerminationSignals()
    {
        sigset_t requests;
        sigemptyset(&requests);
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&requests, signal);
        pthread_sigmask(SIG_BLOCK, &requests, nullptr);
        descriptor = signalfd(-1, &requests, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~TerminationSignals()
    {
        notifier.reset();
        if (descriptor >= 0)
            ::close(descriptor);
    }

    void Watch()
    {
        if (descriptor < 0)
            return;
        notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] {
            signalfd_siginfo info;
            while (::read(descriptor, &info, sizeof info) == sizeof info) {
            }
            QApplication::quit();
        });
    }

private:
    int descriptor = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};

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
    Application = nullptr;
}

void TApplication::Initialize()
{
    QApplication::setQuitOnLastWindowClosed(true);
}

void TApplication::SetTitle(const QString& value)
{
    title = value;
    QApplication::setApplicationName(value);
}

int TApplication::Run()
{
    return QApplication::exec();
}

std::string TApplication::ErrorBoxText(const std::string& message)
{
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return message;
    return message + ".";
}

void ShowDefaultErrorBox(const std::string& message)
{
    DialogHost::Current().ShowErrorBox(
        ApplicationTitle(), QString::fromLocal8Bit(TApplication::ErrorBoxText(message)));
}

QString ApplicationTitle()
{
    return Application ? Application->Title() : QString(kDefaultTitle);
}

void HandleEventException()
{
    std::string message;
    try {
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    ShowDefaultErrorBox(message);
}
