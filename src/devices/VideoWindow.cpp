#include "devices/VideoWindow.h"

#include "devices/MpvLibrary.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <xcb/xcb.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The engine's reports for the window carry this number, so they are told apart from the
// device's own.
constexpr std::uint64_t kWindowReports = 0x56494445574e44;   // "VIDEWND"

// A video opens at its own size up to this share of the screen's room, either way.
constexpr double kLargestShare = 0.8;

// Keys the engine names other than by the text they type.
struct NamedKey {
    int key;
    const char* name;
};
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Space, "SPACE"},   {Qt::Key_Left, "LEFT"},       {Qt::Key_Right, "RIGHT"},
    {Qt::Key_Up, "UP"},         {Qt::Key_Down, "DOWN"},       {Qt::Key_Escape, "ESC"},
    {Qt::Key_Return, "ENTER"},  {Qt::Key_Enter, "KP_ENTER"},  {Qt::Key_Tab, "TAB"},
    {Qt::Key_Backspace, "BS"},  {Qt::Key_Delete, "DEL"},      {Qt::Key_Insert, "INS"},
    {Qt::Key_Home, "HOME"},     {Qt::Key_End, "END"},         {Qt::Key_PageUp, "PGUP"},
    {Qt::Key_PageDown, "PGDWN"},
    {Qt::Key_MediaPlay, "PLAY"},      {Qt::Key_MediaTogglePlayPause, "PLAYPAUSE"},
    {Qt::Key_MediaPause, "PAUSE"},    {Qt::Key_MediaStop, "STOP"},
    {Qt::Key_MediaNext, "NEXT"},      {Qt::Key_MediaPrevious, "PREV"},
};

std::string BaseKeyName(int qtKey, const QString& text)
{
    for (const NamedKey& named : kNamedKeys)
        if (named.key == qtKey)
            return named.name;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        // Appended rather than "F" + number, which g++ 12 at -O3 takes for an overlapping copy.
        std::string name = "F";
        name += std::to_string(qtKey - Qt::Key_F1 + 1);
        return name;
    }
    // A printable key is named by what it types; with Ctrl held Qt gives a control character,
    // so the key's own letter stands in.
    if (text.size() == 1 && text.at(0).isPrint())
        return text.toStdString();
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return std::string(1, static_cast<char>('a' + (qtKey - Qt::Key_A)));
    return {};
}

const mpv_event_property& PropertyOf(const mpv_event& event)
{
    return *static_cast<const mpv_event_property*>(event.data);
}

bool FlagOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_FLAG && *static_cast<const int*>(property.data) != 0;
}

std::int64_t IntOf(const mpv_event_property& property)
{
    return property.format == MPV_FORMAT_INT64 ? *static_cast<const std::int64_t*>(property.data) : 0;
}

// The window manager's size hints (ICCCM WM_SIZE_HINTS): 18 numbers, the flags first; with
// the aspect flag set, the smallest and largest shape follow the size limits and increments.
constexpr std::uint32_t kHintCount = 18;
constexpr std::uint32_t kAspectFlag = 1u << 7;
constexpr std::uint32_t kAspectField = 11;   // min numerator, denominator, max ones

xcb_connection_t* QtConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Adds the shape to the hints Qt wrote for the window, so that the window manager keeps the
// window the video's shape when the user resizes it, as it did the engine's own window. Sent
// on Qt's own connection, after the hints Qt sent.
void AddAspectHint(WId window, QSize shape)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection || shape.isEmpty())
        return;
    std::uint32_t hints[kHintCount] = {};
    const auto cookie = xcb_get_property(connection, 0, static_cast<xcb_window_t>(window),
                                         XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, kHintCount);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32) {
            const auto length = std::min<std::uint32_t>(xcb_get_property_value_length(reply) / 4, kHintCount);
            std::memcpy(hints, xcb_get_property_value(reply), length * 4);
        }
        std::free(reply);
    }
    hints[0] |= kAspectFlag;
    hints[kAspectField] = hints[kAspectField + 2] = static_cast<std::uint32_t>(shape.width());
    hints[kAspectField + 1] = hints[kAspectField + 3] = static_cast<std::uint32_t>(shape.height());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, kHintCount, hints);
    xcb_flush(connection);
}

} // namespace

QSize FitVideoSize(QSize video, QSize room)
{
    if (video.isEmpty())
        return video;
    const int widest = static_cast<int>(room.width() * kLargestShare);
    const int highest = static_cast<int>(room.height() * kLargestShare);
    if (video.width() <= widest && video.height() <= highest)
        return video;
    return video.scaled(std::max(widest, 1), std::max(highest, 1), Qt::KeepAspectRatio);
}

std::string EngineKeyName(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    std::string name = BaseKeyName(qtKey, modifiers & Qt::ControlModifier ? QString() : text);
    if (name.empty())
        return name;
    if (modifiers & Qt::MetaModifier)
        name = "Meta+" + name;
    if (modifiers & Qt::AltModifier)
        name = "Alt+" + name;
    if (modifiers & Qt::ControlModifier)
        name = "Ctrl+" + name;
    return name;
}

VideoWindow::VideoWindow(EngineCommand sendCommand) : command(std::move(sendCommand))
{
    // The engine's window covers this one and draws everything; Qt paints nothing here.
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Closing the main window ends the program, whether a video shows or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    // It shows when a clip opens, which may be while the user types in the list: the keys go
    // on to the window they were typing in. A click gives it the focus, as to any window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    qApp->installEventFilter(this);
}

// Qt leaves the program running while any top-level window shows, whatever its attributes, so
// the video window itself watches the program's windows close.
//
// The program's end closes every window that shows, and Qt gives the end up when one stays
// open, as this one does to leave its closing to the engine. Closing it would not do either:
// a closed window is destroyed, and with it the engine's own window inside it, which the
// engine still uses as it ends. So the window only hides as the end begins.
bool VideoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && watched == qApp)
        hide();
    if (event->type() == QEvent::Close && watched != this)
        QMetaObject::invokeMethod(this, [this] { EndWithTheProgramsWindows(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// The program ends when the last of its own windows closes, as it would without a video
// showing: the video window never keeps it running.
void VideoWindow::EndWithTheProgramsWindows()
{
    if (!isVisible() || !QGuiApplication::quitOnLastWindowClosed())
        return;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows)
        if (window != this && window->isVisible() && window->testAttribute(Qt::WA_QuitOnClose))
            return;
    hide();
    QCoreApplication::quit();
}

bool VideoWindow::Supported()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void VideoWindow::AttachEngine(mpv_handle* engine)
{
    const std::string id = std::to_string(static_cast<std::uint64_t>(winId()));
    Mpv().set_option_string(engine, "wid", id.c_str());
}

void VideoWindow::WatchEngine(mpv_handle* engine)
{
    Mpv().observe_property(engine, kWindowReports, "vo-configured", MPV_FORMAT_FLAG);
    Mpv().observe_property(engine, kWindowReports, "dwidth", MPV_FORMAT_INT64);
    Mpv().observe_property(engine, kWindowReports, "dheight", MPV_FORMAT_INT64);
    Mpv().observe_property(engine, kWindowReports, "fullscreen", MPV_FORMAT_FLAG);
    Mpv().observe_property(engine, kWindowReports, "filename", MPV_FORMAT_STRING);
}

bool VideoWindow::TakeEvent(const mpv_event& event)
{
    if (event.event_id != MPV_EVENT_PROPERTY_CHANGE || event.reply_userdata != kWindowReports)
        return false;
    const mpv_event_property& property = PropertyOf(event);
    const std::string_view name = property.name;
    if (name == "vo-configured") {
        videoShown = FlagOf(property);
    } else if (name == "dwidth") {
        width = IntOf(property);
    } else if (name == "dheight") {
        height = IntOf(property);
    } else if (name == "fullscreen") {
        SetFullscreen(FlagOf(property));
        return true;
    } else if (name == "filename") {
        if (property.format == MPV_FORMAT_STRING)
            setWindowTitle(QString::fromUtf8(*static_cast<char* const*>(property.data)));
        return true;
    }
    const bool show = EngineShowsVideo();
    if (show)
        SetVideoSize(QSize(static_cast<int>(std::min<std::int64_t>(width, QWIDGETSIZE_MAX)),
                           static_cast<int>(std::min<std::int64_t>(height, QWIDGETSIZE_MAX))));
    SetVideoShown(show);
    return true;
}

void VideoWindow::EngineGone()
{
    videoShown = false;
    clipInHand = false;
    width = height = 0;
    SetVideoShown(false);
}

// The window shows once the engine's output is set up for a clip whose size is known.
bool VideoWindow::EngineShowsVideo() const
{
    return videoShown && width > 0 && height > 0;
}

void VideoWindow::SetClipInHand(bool inHand)
{
    if (inHand == clipInHand)
        return;
    clipInHand = inHand;
    if (!inHand && !EngineShowsVideo())
        SetVideoShown(false);
}

void VideoWindow::SetVideoShown(bool shown)
{
    if (shown == isVisible())
        return;
    if (!shown) {
        if (!clipInHand)
            hide();
        return;
    }
    // A window that opens anew opens in the middle of the screen, as the engine's own did.
    if (const QScreen* where = screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
    if (engineFullscreen)
        showFullScreen();
    else
        show();
    AddAspectHint(winId(), videoSize);
}

// The window takes a clip's size when the size changes, as the engine's own window did; a
// clip of the same size keeps the size the user gave the window.
void VideoWindow::SetVideoSize(QSize size)
{
    if (size == videoSize)
        return;
    videoSize = size;
    const QScreen* where = screen();
    const QSize room = where ? where->availableGeometry().size() : size;
    const QSize fitted = FitVideoSize(size, room);
    if (isFullScreen())
        setGeometry(QRect(geometry().topLeft(), fitted));   // the normal size, for later
    resize(fitted);
    AddAspectHint(winId(), videoSize);
}

void VideoWindow::SetFullscreen(bool on)
{
    engineFullscreen = on;
    if (!isVisible() || on == isFullScreen())
        return;
    if (on)
        showFullScreen();
    else
        showNormal();
    AddAspectHint(winId(), videoSize);
}

void VideoWindow::PressKey(const std::string& name)
{
    if (!name.empty() && command)
        command({"keypress", name.c_str()});
}

void VideoWindow::keyPressEvent(QKeyEvent* event)
{
    PressKey(EngineKeyName(event->key(), event->modifiers(), event->text()));
}

void VideoWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        PressKey("MBTN_LEFT_DBL");
}

// Closing the window is the engine's to answer, as when its own window was closed: the
// window goes away once the engine lets the clip go.
void VideoWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    PressKey("CLOSE_WIN");
}

// The window manager may switch fullscreen itself; the engine is told, so that its key
// switches from where the window stands.
void VideoWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isVisible())
        return;
    const bool full = isFullScreen();
    if (full != engineFullscreen && command) {
        engineFullscreen = full;
        command({"set", "fullscreen", full ? "yes" : "no"});
    }
}

void VideoWindow::paintEvent(QPaintEvent*)
{
}
