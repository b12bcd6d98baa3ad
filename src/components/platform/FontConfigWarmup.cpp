#include "components/platform/FontConfigWarmup.h"

#include <fontconfig/fontconfig.h>

// Font configuration may be loaded from any thread: a second loader that comes while the
// first one is still at work builds its own and keeps whichever was in place first.
TFontConfigWarmup::TFontConfigWarmup() : loading([] { FcInit(); }) {}

TFontConfigWarmup::~TFontConfigWarmup()
{
    loading.join();
}
