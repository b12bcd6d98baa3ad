/*
 * A top-level window that can also run as a modal dialog. ShowModal runs a nested event loop and
 * event() ends it: hiding the window, by Close or otherwise, quits the loop, and what modalResult
 * then holds goes back to the caller. The first activation also gives the chosen control the focus
 * and raises OnActivate.
 */
#include "platform/Form.h"

#include "platform/Graphics.h"
#include "platform/WindowDecorations.h"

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
}

void TForm::SetDesignedBounds(int left, int top, int clientWidth, int clientHeight)
{
    resize(clientWidth, clientHeight);
    move(left, top);
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    borderStyle = style;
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
    // Qt hides a window when its flags change, so a visible one has to be shown again.
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

TModalResult TForm::ShowModal()
{
    // A second call while the form is already modal leaves the running loop and its result alone.
    if (modalLoop)
        return TModalResult::mrNone;
    modalResult = TModalResult::mrNone;
    setWindowModality(Qt::ApplicationModal);
    if (position == TPosition::poScreenCenter)
        CentreOnScreen();
    QEventLoop loop;
    modalLoop = &loop;
    show();
    // If the form was hidden again during show(), the quit came before exec, which would forget it
    // and wait with nothing left to end it.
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
    // move() places the outer frame, so that is what gets centred: a 400x300 form with margins 4,
    // 24, 4, 4 is 408x328 outside and goes to 756, 376 on a 1920x1080 screen.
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
    if (event->type() == QEvent::Hide && modalLoop) {
        // A result set before the hide is kept; a form hidden without one counts as cancelled.
        if (modalResult == TModalResult::mrNone)
            modalResult = TModalResult::mrCancel;
        modalLoop->quit();
    }
    if (event->type() == QEvent::WindowActivate && !activated) {
        activated = true;
        // The focus is set before the handler runs, so OnActivate can still move it.
        if (activeControl)
            activeControl->setFocus(Qt::ActiveWindowFocusReason);
        RaiseEvent(OnActivate, this);
    }
    return handled;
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
