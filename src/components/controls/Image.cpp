/*
 * Paints a pixmap at its own size or stretched over the control, and turns left presses and
 * releases into clicks. The clicked flag links the mouse handlers: a press sets it, and a release
 * inside the control raises OnClick only while it is set.
 */
#include "components/controls/Image.h"

#include <QMouseEvent>
#include <QPainter>

TImage::TImage(QWidget* parent) : QWidget(parent), TControl(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TImage::SetPicture(const QPixmap& value)
{
    picture = value;
    // With a device pixel ratio of 2, a 200 by 100 pixmap makes the control 100 by 50.
    if (autoSize)
        resize(picture.deviceIndependentSize().toSize());
    update();
}

void TImage::SetAutoSize(bool value)
{
    autoSize = value;
    if (autoSize && !picture.isNull())
        resize(picture.deviceIndependentSize().toSize());
}

void TImage::SetStretch(bool value)
{
    stretch = value;
    update();
}

void TImage::Click()
{
    RaiseEvent(OnClick, this);
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (stretch)
        painter.drawPixmap(rect(), picture);
    else
        painter.drawPixmap(0, 0, picture);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        clicked = true;
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !clicked)
        return;
    // Cleared before the handler runs, and also when the release falls outside the control.
    clicked = false;
    if (rect().contains(event->position().toPoint()))
        Click();
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    // The release that follows finds the flag unset and raises nothing.
    clicked = false;
    if (event->button() == Qt::LeftButton)
        RaiseEvent(OnDblClick, this);
}
