#include "components/controls/Form.h"

#include "components/controls/Graphics.h"
#include "components/platform/WindowDecorations.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

TForm::TForm(QWidget* owner) : QWidget(owner, Qt::Window), TControl(this)
{
    setFont(WindowFont());
    SetBackground(this, TColor::clBtnFace);
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    // Hints show whether or not the window system has made the window the active one: the
    // compact strip, like a desktop's panel, is used without taking the keyboard.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen, &QScreen::availableGeometryChanged, this, [this] { Dock(); });
}

// The frame the design counts in a window's outer size: borders of 4 and a caption bar of 19.
QSize TForm::DesignedFrame() const
{
    switch (borderStyle) {
    case TFormBorderStyle::bsNone: return {0, 0};
    case TFormBorderStyle::bsSizeable: return {8, 27};
    case TFormBorderStyle::bsDialog: return {6, 25};
    }
    return {0, 0};
}

void TForm::ResizeClient(QSize client)
{
    resize(client);
    programHeight = QWidget::height();
}

void TForm::SetOuterWidth(int width)
{
    ResizeClient({std::max(width - DesignedFrame().width(), 0), height()});
}

void TForm::SetOuterHeight(int height)
{
    ResizeClient({width(), std::max(height - DesignedFrame().height(), 0)});
}

void TForm::Dock()
{
    if (!isVisible() || isMinimized())
        return;
    if (const std::optional<QRect> docked = DockedGeometry(); docked && geometry() != *docked)
        setGeometry(*docked);
}

std::optional<QRect> TForm::DockedGeometry() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (Align() != TAlign::alBottom || !screen)
        return std::nullopt;
    const QRect area = screen->availableGeometry();
    const int keptHeight = programHeight > 0 ? programHeight : height();
    return QRect(area.left(), area.bottom() + 1 - keptHeight, area.width(), keptHeight);
}

void TForm::setVisible(bool visible)
{
    // A window that asks for the default placement is created without a position of its own.
    const bool placedByWindowManager = visible && !isVisible() && position == TPosition::poDefault;
    if (placedByWindowManager) {
        // A window system window keeps the position it was given: make a new one.
        setAttribute(Qt::WA_Moved, false);
        if (windowHandle())
            destroy();
    }
    // A docked window is made anew where it docks: a compositor that places the windows it is
    // given (weston's X11 window manager) takes a window's place from its first mapping, and
    // not from a move after, nor from a later mapping of the same window.
    if (visible && !isVisible())
        if (const std::optional<QRect> docked = DockedGeometry()) {
            if (windowHandle())
                destroy();
            setGeometry(*docked);
        }
    QWidget::setVisible(visible);
    if (placedByWindowManager)
        position = TPosition::poDesigned;
}

void TForm::SetDesignedBounds(int left, int top, int clientWidth, int clientHeight)
{
    ResizeClient({clientWidth, clientHeight});
    move(left, top);
}

// Changing the border style keeps the window's outer size: the client area takes what the
// frame gives up, or gives what it needs.
void TForm::SetBorderStyle(TFormBorderStyle style)
{
    const QSize outer = size() + DesignedFrame();
    borderStyle = style;
    ResizeClient((outer - DesignedFrame()).expandedTo(QSize(0, 0)));
    Qt::WindowFlags flags = Qt::Window;
    switch (style) {
    case TFormBorderStyle::bsNone:
        flags |= Qt::FramelessWindowHint;
        break;
    case TFormBorderStyle::bsSizeable:
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    case TFormBorderStyle::bsDialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    }
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

TModalResult TForm::ShowModal()
{
    if (modalLoop)
        return TModalResult::mrNone;
    modalResult = TModalResult::mrNone;
    setWindowModality(Qt::ApplicationModal);
    if (position == TPosition::poScreenCenter)
        CentreOnScreen();
    QEventLoop loop;
    const TModalScope modal;
    modalLoop = &loop;
    show();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    modalLoop = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult;
}

void TForm::Close()
{
    close();
}

namespace {

// The frame the window manager drew around a shown window: its caption bar and borders.
QMargins FrameOf(const QWidget* window)
{
    const QRect inner = window->geometry(), outer = window->frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

// Before the window is first framed its frame is unknown; the owner's frame stands in for it.
void TForm::CentreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame;
    if (isVisible())
        frame = FrameOf(this);
    else if (parentWidget() && parentWidget()->window()->isVisible())
        frame = FrameOf(parentWidget()->window());
    const QSize outer = size().grownBy(frame);
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

void TForm::DoCreate()
{
    RaiseEvent(OnCreate, this);
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show && borderStyle == TFormBorderStyle::bsSizeable)
        RequestCaptionOnlyFrame(this);
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::Move)
        Dock();
    if (event->type() == QEvent::Hide && modalLoop) {
        if (modalResult == TModalResult::mrNone)
            modalResult = TModalResult::mrCancel;
        modalLoop->quit();
    }
    if (event->type() == QEvent::WindowActivate)
        FirstActivation();
    // A compositor may never activate the window (one without a keyboard, or one that waits
    // for a click), yet its controls can be clicked or pressed through assistive technology:
    // the window counts as activated once it is on the screen, before any of that reaches it.
    if (event->type() == QEvent::Show && !activated)
        QMetaObject::invokeMethod(this, [this] { if (isVisible()) FirstActivation(); }, Qt::QueuedConnection);
    return handled;
}

void TForm::FirstActivation()
{
    if (activated)
        return;
    activated = true;
    if (activeControl)
        activeControl->setFocus(Qt::ActiveWindowFocusReason);
    RaiseEvent(OnActivate, this);
}

void TForm::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        RaiseEvent(OnDblClick, this);
}
