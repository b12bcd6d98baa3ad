#include "components/controls/Bevel.h"

#include <QPainter>

namespace {

// The outline of a rectangle: top and left edges in one colour, bottom and right in the other.
// `rect` spans the pixels from left, top to right, bottom inclusive.
void DrawEdges(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

TBevel::TBevel(QWidget* parent) : QWidget(parent), TControl(this)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
}

void TBevel::SetShape(TBevelShape value)
{
    shape = value;
    update();
}

void TBevel::SetStyle(TBevelStyle value)
{
    style = value;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    const bool lowered = style == TBevelStyle::bsLowered;
    const QColor& first = lowered ? shadow : highlight;
    const QColor& second = lowered ? highlight : shadow;
    QPainter painter(this);
    const QRect all(0, 0, width(), height());
    if (shape == TBevelShape::bsBox) {
        DrawEdges(painter, all, first, second);
        return;
    }
    // A frame is an etched groove (lowered) or ridge (raised): two outlines one pixel apart,
    // the inner one shifted down and right, so each edge shows both shades.
    DrawEdges(painter, all.adjusted(1, 1, 0, 0), second, second);
    DrawEdges(painter, all.adjusted(0, 0, -1, -1), first, first);
}
