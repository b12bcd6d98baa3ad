// Program start: the application object, its title, the devices, the main window, the files
// handed over on the command line, the desktop's media controls, the event loop.
#include "UMain.h"
#include "UMainArtwork.h"
#include "UMainMediaControls.h"
#include "components/Application.h"
#include "components/FontConfigWarmup.h"
#include "components/PlatformChoice.h"
#include "desktop/Mpris.h"
#include "desktop/SessionInstance.h"
#include "devices/MpvDevice.h"
#include "devices/RealDevices.h"

#include <QMetaObject>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The file arguments, as the bytes the system handed over. Qt has already taken out the
// options it knows; other options are skipped, and everything after "--" is a file.
std::vector<std::string> FileArguments(int argc, char** argv)
{
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!optionsEnded && std::strcmp(argv[i], "--") == 0)
            optionsEnded = true;
        else if (optionsEnded || argv[i][0] != '-')
            files.emplace_back(argv[i]);
    }
    return files;
}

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
    PreferXWayland();
    // The sound server is reached, and the fonts are found, while the application and the
    // window are built.
    RealDevices::Install();
    const TFontConfigWarmup fonts;
    TApplication application(argc, argv);
    const std::vector<std::string> files = FileArguments(argc, argv);
    TSessionInstance session;
    if (!session.First() && session.HandOver(files))
        return 0;
    application.Initialize();
    application.SetTitle("Sequora");
    application.SetIcon(Artwork::ProgramIcon());
    auto form = std::make_unique<TForm1>();
    form->show();
    // The files are opened from the event loop, so that a request to end is heard while the
    // first clip loads.
    QMetaObject::invokeMethod(form.get(), [&form, files] { TakeFiles(*form, files); }, Qt::QueuedConnection);
    auto mediaControls = std::make_unique<TForm1MediaControls>(*form);
    auto mpris = std::make_unique<MprisService>(*mediaControls);
    session.TakeHandedOver([&form, &mediaControls](const std::vector<std::string>& handed) {
        mediaControls->Raise();
        if (!handed.empty())
            TakeFiles(*form, handed);
    });
    const int result = application.Run();
    session.TakeHandedOver(nullptr);
    mpris.reset();
    mediaControls.reset();
    form.reset();
    // Media engines end on threads of their own; one stuck on a file is not waited for.
    if (!MpvDevice::HelpersEnded(400))
        std::_Exit(result);
    return result;
}
