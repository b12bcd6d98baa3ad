#pragma once
// The video window on X11: a top-level window of the program's own that the engine draws into,
// so that window managers, task bars and task switchers see Sequora in it (its window class
// and its icon) rather than the engine. The engine makes a window of its own inside this one,
// always covering it, and reports through its properties what the window should do: show
// while a clip's video is out, take the clip's size, its file name as the title, fullscreen.
// Keys and clicks that reach this window rather than the engine's go to the engine's key
// bindings, so they act exactly as those the engine's window takes itself.

#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

struct mpv_handle;
struct mpv_event;

// The size a video of this size opens at on a screen with this much room: its own size, or,
// when larger than 80 % of the room either way, the largest size of its shape within that.
QSize FitVideoSize(QSize video, QSize room);

// The engine's name for a key the window took, with Ctrl, Alt and Meta before it as the
// engine writes them ("SPACE", "LEFT", "f", "Ctrl+f"); empty for keys the engine has no name
// for (Shift alone, and the like).
std::string EngineKeyName(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

class VideoWindow : public QWidget {
public:
    // Sends a command to the engine that draws into the window, if there is one.
    using EngineCommand = std::function<void(std::initializer_list<const char*>)>;

    explicit VideoWindow(EngineCommand sendCommand);

    // True where the program's windows are X11 windows, which the engine can draw into.
    static bool Supported();

    // Before the engine starts: it draws into this window.
    void AttachEngine(mpv_handle* engine);
    // After the engine started: it reports what the window should do.
    void WatchEngine(mpv_handle* engine);
    // One of the engine's events; true when it was the window's.
    bool TakeEvent(const mpv_event& event);
    // The engine is gone: nothing is drawn into the window any more.
    void EngineGone();
    // Whether the device holds a clip with video, or is moving from one to the next. The
    // engine takes its video output down between two clips and sets it up again for the next;
    // meanwhile the window stays where it is, mapped, and the window manager never sees it
    // close and open again (which would place it anew and give it the keyboard). It goes only
    // once the device holds no clip with video any more.
    void SetClipInHand(bool inHand);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QPaintEngine* paintEngine() const override { return nullptr; }

private:
    bool EngineShowsVideo() const;
    void SetVideoShown(bool shown);
    void SetVideoSize(QSize size);
    void SetFullscreen(bool on);
    void PressKey(const std::string& name);
    void EndWithTheProgramsWindows();

    EngineCommand command;
    bool videoShown = false;
    bool clipInHand = false;
    bool engineFullscreen = false;   // what the engine last said
    QSize videoSize;                 // the clip's display size, as the engine last said
    std::int64_t width = 0;          // the display size, as its two halves arrive
    std::int64_t height = 0;
};
