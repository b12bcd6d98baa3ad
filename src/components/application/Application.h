#pragma once
// The application object: its title, which also captions the default error box, and the event
// loop.

#include "components/application/EventDoor.h"

#include <QIcon>
#include <QString>
#include <memory>

class DialogHost;
class QApplication;
class QTranslator;
class TerminationSignals;

class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();

    // Blocks the requests to end the program (so that a thread of ours reads them, whenever
    // they come) and sets the locale, before any thread exists: the first step of main.
    static void PrepareProcess();

    void Initialize();
    QString Title() const { return title; }
    void SetTitle(const QString& value);
    // Every window of the program carries this icon, the video window too.
    void SetIcon(const QIcon& icon);

    // Runs the event loop until the main window closes or a request to end the program
    // (SIGTERM, SIGINT, SIGHUP) comes; returns the exit code.
    int Run();

    // The dialogs in use (DialogHost::Current): Qt's, unless a test installed others.
    DialogHost& Dialogs();
    void SetDialogs(DialogHost* host) { installedDialogs = host; }

private:
    void LoadQtTranslations();

    // The one door every handler goes through: made first and gone last, so that it is there
    // for as long as anything of the application is.
    TEventDoor door;
    std::unique_ptr<TerminationSignals> termination;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QTranslator> qtTexts;   // after the application, which uses it
    std::unique_ptr<DialogHost> qtDialogs;  // made when first shown, gone before the application
    DialogHost* installedDialogs = nullptr;
    QString title;
};

// The one application object of the run (null before it is made, and in tests that build
// windows without one: their errors go to the dialog seam all the same).
extern TApplication* Application;
