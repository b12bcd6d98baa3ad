/*
 * Keeps the label's size and drawing in step with its shadow: a new size changes both the layout
 * and the picture, a new colour only the picture. The size hint adds the same strip that painting
 * leaves free.
 */
#include "platform/RxLabel.h"

#include <QPainter>

TRxLabel::TRxLabel(QWidget* parent) : TLabel(parent) {}

void TRxLabel::SetShadowSize(int value)
{
    shadowSize = std::max(value, 0);
    adjustSize();
    update();
}

void TRxLabel::SetShadowColor(TColor value)
{
    shadowColor = value;
    update();
}

QSize TRxLabel::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, Caption());
    return text + QSize(shadowSize, shadowSize);
}

void TRxLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // With a shadow of 1 the caption starts at (1, 1) and the shadow at (0, 0).
    const QRect place = rect().adjusted(shadowSize, shadowSize, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    if (shadowSize > 0) {
        painter.setPen(ToQColor(shadowColor));
        painter.drawText(place.translated(-shadowSize, -shadowSize), flags, Caption());
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(place, flags, Caption());
}
