#include "platform/Application.h"

#include "platform/DialogHost.h"
#include "platform/Events.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <clocale>

TApplication* Application = nullptr;

namespace {
const char* const kDefaultTitle = "Sequora";
}

TApplication::TApplication(int& argc, char** argv)
    : app(std::make_unique<QApplication>(argc, argv)), title(kDefaultTitle)
{
    // The media library reads numbers with the C library; Qt sets the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    Application = this;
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

void TApplication::Terminate()
{
    QApplication::quit();
}

std::string TApplication::ErrorBoxText(const std::string& message)
{
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.')
        return message;
    return message + ".";
}

void TApplication::ShowException(const std::string& message)
{
    ShowDefaultErrorBox(message);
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
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    ShowDefaultErrorBox(message);
}
