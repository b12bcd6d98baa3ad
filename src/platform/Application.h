#pragma once
// The application object: its title, the default error box, and the event loop.

#include <QString>
#include <memory>
#include <string>

class QApplication;
class QTranslator;
class TerminationSignals;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();

    void Initialize();
    QString Title() const { return title; }
    void SetTitle(const QString& value);

    // Runs the event loop until the main window closes or a request to end the program
    // (SIGTERM, SIGINT, SIGHUP) comes; returns the exit code.
    int Run();

    // The text of the default error box: the message, with a full stop appended when it is
    // not empty and its last byte sorts after ".".
    static std::string ErrorBoxText(const std::string& message);

private:
    void LoadQtTranslations();

    std::unique_ptr<TerminationSignals> termination;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTranslator> qtTexts;   // after the application, which uses it
    QString title;
};

// The one application object of the run (null before it is made, and in tests that build
// windows without one: their errors go to the dialog seam all the same).
extern TApplication* Application;

// The title of the error box: the application's, or the program's name before one exists.
QString ApplicationTitle();
void ShowDefaultErrorBox(const std::string& message);
