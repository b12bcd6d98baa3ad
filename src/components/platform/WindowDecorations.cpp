/*
 * Replaces one hint property on a top-level window's X11 window, and returns early on other
 * platforms and for child widgets.
 */
#include "components/platform/WindowDecorations.h"

#include "components/platform/XcbAtom.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// The Motif window manager hints, which X11 window managers read for the frame they draw.
struct MotifWmHints {
    // Sent as raw memory, five items of 32 bits, so the fields' order and sizes must match the 32
    // and 5 given to xcb_change_property.
    uint32_t flags;
    uint32_t functions;
    uint32_t decorations;
    int32_t inputMode;
    uint32_t status;
};

constexpr uint32_t kHintsFunctions = 1, kHintsDecorations = 2;
constexpr uint32_t kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncClose = 32;
// Bit 1 is in neither set: in Motif it means everything except the other bits named.
constexpr uint32_t kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8;

} // namespace

void RequestCaptionOnlyFrame(QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !window->isWindow())
        return;
    xcb_connection_t* connection = x11->connection();
    if (!connection)
        return;
    const xcb_atom_t hintsAtom = XcbAtom(connection, "_MOTIF_WM_HINTS");
    if (hintsAtom == XCB_ATOM_NONE)
        return;
    // Closing stays allowed: the taskbar entry's close command ends the program.
    const MotifWmHints hints{kHintsFunctions | kHintsDecorations,
                             kFuncResize | kFuncMove | kFuncMinimize | kFuncClose,
                             kDecorBorder | kDecorResizeHandle | kDecorTitle, 0, 0};
    // winId() creates the native window if there is none yet, so the property has something to go
    // on.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                        hintsAtom, hintsAtom, 32, 5, &hints);
    xcb_flush(connection);
}
