/*
 * Enlarges the size hint for the shadow and paints the caption in two passes, the later over the
 * earlier.
 */
#include "components/controls/RxLabel.h"

#include <QPainter>

TRxLabel::TRxLabel(QWidget* parent) : TLabel(parent) {}

void TRxLabel::SetShadowColor(TColor value)
{
    shadowColor = value;
    update();
}

QSize TRxLabel::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, Caption());
    // A text of 40 x 13 asks for 41 x 14.
    return text + QSize(kShadowSize, kShadowSize);
}

void TRxLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // The caption starts at (1, 1), so its shadow, shifted back to (0, 0), still fits the widget.
    const QRect textArea = rect().adjusted(kShadowSize, kShadowSize, 0, 0);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.setPen(ToQColor(shadowColor));
    painter.drawText(textArea.translated(-kShadowSize, -kShadowSize), flags, Caption());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(textArea, flags, Caption());
}
