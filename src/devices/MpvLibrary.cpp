#include "devices/MpvLibrary.h"

#include "components/application/HelperThread.h"
#include "components/base/Exceptions.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <system_error>

namespace {

// The engine's library carries the major version of its interface in its file name.
static_assert(MPV_CLIENT_API_VERSION >> 16 == 2, "the file name below is libmpv 2's");
constexpr const char* kFileName = "libmpv.so.2";

std::string LoaderError()
{
    const char* reason = dlerror();
    return reason ? reason : "unknown loader error";
}

MpvLibrary Open()
{
    void* library = dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw EMCIDeviceError("the media engine could not be loaded: " + LoaderError());
    MpvLibrary api;
    bool complete = true;
#define SEQUORA_MPV_RESOLVE(name)                                                       \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, "mpv_" #name));      \
    complete = complete && api.name;
    SEQUORA_MPV_FUNCTIONS(SEQUORA_MPV_RESOLVE)
#undef SEQUORA_MPV_RESOLVE
    if (!complete || api.client_api_version() >> 16 != MPV_CLIENT_API_VERSION >> 16)
        throw EMCIDeviceError(std::string("the media engine in ") + kFileName +
                              " is not the version this program was built for");
    return api;
}

} // namespace

const char* MpvLibrary::FileName()
{
    return kFileName;
}

const MpvLibrary& Mpv()
{
    // Opened once; a failure is thrown again at every call, with the same reason.
    static std::once_flag opened;
    static MpvLibrary api;
    static std::string failure;
    std::call_once(opened, [] {
        try {
            api = Open();
        } catch (const EMCIDeviceError& error) {
            // Said once in the program's log too: clips opened from the list fail silently.
            failure = error.what();
            std::fprintf(stderr, "sequora: %s\n", failure.c_str());
        }
    });
    if (!failure.empty())
        throw EMCIDeviceError(failure);
    return api;
}

namespace {
std::atomic<bool> openingAhead{false};
}

void OpenMpvAhead()
{
    openingAhead = true;
    try {
        StartHelperThread([] {
            try {
                Mpv();
            } catch (const EMCIDeviceError&) {
                // Said by Mpv() already; the first open reports it again.
            }
            openingAhead = false;
        });
    } catch (const std::system_error&) {
        // Without a thread the first open loads the library itself, as it always could.
        openingAhead = false;
    }
}

bool MpvOpeningAhead()
{
    return openingAhead;
}
