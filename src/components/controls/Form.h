#pragma once
// A top-level window built from a design: caption, designed bounds, border style and icons,
// the create and first-activation events, and the control that takes the focus first.

#include "components/controls/Control.h"

#include <QWidget>
#include <optional>

enum class TFormBorderStyle { bsNone, bsSizeable, bsDialog };
enum class TPosition { poDesigned, poScreenCenter, poDefault };
enum class TModalResult { mrNone, mrCancel };

class QEventLoop;

class TForm : public QWidget, public TControl {
public:
    explicit TForm(QWidget* owner = nullptr);

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Places the window's frame at left, top with a client area of the designed size.
    void SetDesignedBounds(int left, int top, int clientWidth, int clientHeight);

    TFormBorderStyle BorderStyle() const { return borderStyle; }
    // A caption bar with its text alone (no system menu, no caption buttons), or no frame.
    void SetBorderStyle(TFormBorderStyle style);

    // The control that gets the keyboard focus when the window is first activated.
    void SetActiveControl(QWidget* control) { activeControl = control; }

    // Where the window is placed when it is shown: its designed place, centred on the screen,
    // or (for the next showing only) wherever the window manager places a new window.
    void SetPosition(TPosition value) { position = value; }

    // The window's outer size as designed: the client area plus the frame of its border style.
    void SetOuterWidth(int width);
    void SetOuterHeight(int height);

    // A window aligned to the bottom keeps its height and is docked along the bottom of the
    // primary screen's work area at its full width, whenever it shows, changes bounds, or the
    // work area changes. Others are placed by their bounds and the user.
    void Dock();

    void setVisible(bool visible) override;

    // Shows the window modally over every other window of the program and returns when it
    // closes, with its modal result. The program's timers and notifications go on meanwhile.
    TModalResult ShowModal();
    // Hides the window; a modal showing ends with the result cancel.
    void Close();

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;    // once, at the window's first activation (or first showing)
    TNotifyEvent OnDblClick;

protected:
    // Raises OnCreate; the window calls it once its components are built and bound.
    void DoCreate();

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void CentreOnScreen();
    void FirstActivation();
    // Where the window docks, if it is aligned to the bottom.
    std::optional<QRect> DockedGeometry() const;
    QSize DesignedFrame() const;
    void ResizeClient(QSize client);

    TFormBorderStyle borderStyle = TFormBorderStyle::bsSizeable;
    // The client height the program last gave the window; a docked window keeps it, whatever
    // a late answer of the window manager to an earlier placement says.
    int programHeight = 0;
    QWidget* activeControl = nullptr;
    bool activated = false;
    TPosition position = TPosition::poDesigned;
    QEventLoop* modalLoop = nullptr;   // the loop of a modal showing in progress
    TModalResult modalResult = TModalResult::mrNone;
};
