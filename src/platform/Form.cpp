#include "platform/Form.h"

#include "platform/Graphics.h"
#include "platform/WindowDecorations.h"

#include <QEvent>
#include <QMouseEvent>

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
    setWindowFlags(flags);
    if (wasVisible)
        show();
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
    if (event->type() == QEvent::WindowActivate && !activated) {
        activated = true;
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
