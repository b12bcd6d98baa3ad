#pragma once
// The media engine's library, opened the first time a clip is opened rather than when the
// program starts: until then its many libraries are neither loaded nor mapped, so the window
// comes up as fast, and sits as light, as one without it. A start that hands over files opens
// it ahead, while the window is built.
//
// Every entry point the program uses has the type the engine's header declares for it, so a
// change of the engine's interface fails the build; a test linked against the engine checks
// that each one opened here is the very function the linker finds.

#include <mpv/client.h>

// The engine's functions the program calls, by name.
#define SEQUORA_MPV_FUNCTIONS(X) \
    X(client_api_version)        \
    X(command)                   \
    X(command_async)             \
    X(create)                    \
    X(error_string)              \
    X(get_property_async)        \
    X(hook_add)                  \
    X(hook_continue)             \
    X(initialize)                \
    X(observe_property)          \
    X(request_log_messages)      \
    X(set_option_string)         \
    X(set_property_async)        \
    X(set_wakeup_callback)       \
    X(terminate_destroy)         \
    X(wait_event)

struct MpvLibrary {
#define SEQUORA_MPV_MEMBER(name) decltype(&::mpv_##name) name = nullptr;
    SEQUORA_MPV_FUNCTIONS(SEQUORA_MPV_MEMBER)
#undef SEQUORA_MPV_MEMBER

    // The file name of the library this build's header belongs to.
    static const char* FileName();
};

// The engine's functions, opening its library the first time; throws EMCIDeviceError, with
// the loader's reason, when it is missing or not the version the program was built for. The
// library stays open until the program ends.
const MpvLibrary& Mpv();

// Starts opening the library on a helper thread, for a start that will open a clip at once:
// the ~80 ms its libraries take to load then pass while the window is shown. A call of Mpv()
// meanwhile waits for that open. Call it once the window's own plugins are loaded: a load
// holds the loader's lock, which they would wait for.
void OpenMpvAhead();
// Whether that open is still under way: the program then ends without its static objects'
// destructors, which the open may still be writing.
bool MpvOpeningAhead();
