// Test main: one application object for the whole run, offscreen unless the run says otherwise.
#include "components/application/Application.h"
#include "components/controls/Accessibility.h"
#include "devices/MpvDevice.h"

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    TApplication application(argc, argv);
    application.Initialize();
    InstallAccessibility();   // the controls' interfaces for assistive technology
    const int result = RUN_ALL_TESTS();
    // A media engine let go while stuck on a file may still be ending; it is not waited for.
    if (MpvDevice::EnginesEnding() > 0)
        std::_Exit(result);
    return result;
}
