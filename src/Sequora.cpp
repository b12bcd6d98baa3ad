// Program start: the command line, the application object, its title, the devices, the main
// window, the files handed over on the command line, the desktop's media controls and the
// session kept awake while a video plays, the event loop.
#include "UMain.h"
#include "UMainArtwork.h"
#include "UMainMediaControls.h"
#include "components/application/Application.h"
#include "components/controls/Accessibility.h"
#include "components/platform/FontConfigWarmup.h"
#include "components/platform/PlatformChoice.h"
#include "components/platform/StartupNotification.h"
#include "desktop/CommandLine.h"
#include "desktop/IdleInhibitor.h"
#include "desktop/Mpris.h"
#include "desktop/SessionInstance.h"
#include "devices/MpvDevice.h"
#include "devices/MpvLibrary.h"
#include "devices/RealDevices.h"

#include <QMetaObject>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Files handed over, at start or by a later launch, are a request like any other: they wait
// for their turn at the window's one door.
void TakeFiles(TForm1& form, std::vector<std::string> files)
{
    EventDoor::Enter(TEventSource::Request, [&form, files = std::move(files)] { form.OpenStartupFiles(files); });
}

} // namespace

int main(int argc, char** argv)
{
    TApplication::PrepareProcess();
    // Questions about the program are answered before anything starts, display or none.
    TCommandLine commandLine(argc, argv);
    switch (commandLine.What()) {
    case TCommandLine::Action::ShowHelp:
        std::fputs(TCommandLine::Usage().c_str(), stdout);
        return 0;
    case TCommandLine::Action::ShowVersion:
        std::fputs(TCommandLine::Version(SEQUORA_VERSION).c_str(), stdout);
        return 0;
    case TCommandLine::Action::Refuse:
        std::fprintf(stderr, "sequora: %s\nTry 'sequora --help' for more information.\n",
                     commandLine.Problem().c_str());
        return 1;
    case TCommandLine::Action::Run:
        break;
    }
    PreferXWayland();
    // The sound server is reached, and the fonts are found, while the application and the
    // window are built.
    RealDevices::Install();
    const TFontConfigWarmup fonts;
    const TStartupNotification launch;   // read before the application takes it
    TApplication application(commandLine.QtArgumentCount(), commandLine.QtArguments());
    const std::vector<std::string>& files = commandLine.Files();
    TSessionInstance session;
    if (!session.First() && session.HandOver(files)) {
        launch.Complete();   // no window of this launch will show to end it
        return 0;
    }
    application.Initialize();
    InstallAccessibility();   // the controls' interfaces for assistive technology
    application.SetTitle("Sequora");
    application.SetIcon(Artwork::ProgramIcon());
    if (!files.empty())
        OpenMpvAhead();
    auto form = std::make_unique<TForm1>();
    form->show();
    // The files are opened from the event loop, so that a request to end is heard while the
    // first clip loads.
    QMetaObject::invokeMethod(form.get(), [&form, files] { TakeFiles(*form, files); }, Qt::QueuedConnection);
    auto mediaControls = std::make_unique<TForm1MediaControls>(*form);
    auto mpris = std::make_unique<MprisService>(*mediaControls);
    auto idleInhibitor = std::make_unique<TIdleInhibitor>();
    auto keepAwake = std::make_unique<TVideoKeepsAwake>(*mediaControls, *idleInhibitor);
    session.TakeHandedOver([&form, &mediaControls](const std::vector<std::string>& handed) {
        mediaControls->Raise();
        if (!handed.empty())
            TakeFiles(*form, handed);
    });
    const int result = application.Run();
    session.TakeHandedOver(nullptr);
    keepAwake.reset();
    idleInhibitor.reset();
    mpris.reset();
    mediaControls.reset();
    form.reset();
    // Media engines end on threads of their own; one stuck on a file is not waited for.
    if (!MpvDevice::HelpersEnded(400))
        std::_Exit(result);
    return result;
}
