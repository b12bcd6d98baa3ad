/*
 * Paints the window's button and transport pictures in fixed pixel coordinates, and gathers the
 * program icon from PNG resources. Draw makes a transparent pixmap and hands a painter on it to a
 * callback holding the shapes; Glyph runs Draw once and sets a greyed copy beside the result. The
 * close cross and the transport pictures skip Glyph and stay single images. Nothing is cached, so
 * each call paints afresh. QPixmap needs the application object, so these functions must not run
 * before it exists.
 */
#include "UMainArtwork.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace Artwork {
namespace {

using Drawing = std::function<void(QPainter&)>;

QPixmap Draw(int width, int height, const Drawing& drawing)
{
    QPixmap pixmap(width, height);
    // A new QPixmap holds undefined pixels; without this fill, leftovers would show around the
    // shape.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter);
    return pixmap;
}

// The greyed image of a glyph: the same shape in a flat mid grey at half strength.
QPixmap Greyed(const QPixmap& normal)
{
    // Format_ARGB32 is not premultiplied, so the grey can be written beside a smaller alpha as it
    // is. It also gives 32 bits a pixel, which the QRgb cast below relies on. Alpha 255 becomes
    // 127, an edge pixel of 100 becomes 50, and 0 stays clear.
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(128, 128, 128, qAlpha(line[x]) / 2);
    }
    return QPixmap::fromImage(image);
}

QPixmap Glyph(const Drawing& drawing)
{
    const QPixmap normal = Draw(16, 16, drawing);
    QPixmap both(32, 16);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, normal);
    painter.drawPixmap(16, 0, Greyed(normal));
    return both;
}

// Points must follow the outline in order, since each is joined to the next and the last to the
// first.
QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

const QColor kGreen(80, 220, 90);
const QColor kLight(235, 235, 235);
const QColor kAmber(250, 200, 60);
const QColor kBlueish(110, 170, 255);
const QColor kRed(235, 70, 60);

// Ends at x = 9, leaving the right side of the glyph free for the sound arcs or the cross.
void Speaker(QPainter& p)
{
    p.fillPath(Polygon({{2, 6}, {5, 6}, {9, 2}, {9, 14}, {5, 10}, {2, 10}}), kLight);
}

void ListLines(QPainter& p, const QColor& color, int left, int right)
{
    p.setPen(QPen(color, 1.5));
    for (int y : {4, 8, 12})
        p.drawLine(QPointF(left, y), QPointF(right, y));
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // arg replaces both %1 marks at once, so 16 gives ":/icons/16x16.png".
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap MoveUpGlyph()
{
    return Glyph([](QPainter& p) { p.fillPath(Polygon({{8, 2}, {14, 10}, {10, 10}, {10, 14}, {6, 14}, {6, 10}, {2, 10}}), kAmber); });
}

// The up arrow mirrored top to bottom: each y becomes 16 - y, so the tip moves from 2 to 14.
QPixmap MoveDownGlyph()
{
    return Glyph([](QPainter& p) { p.fillPath(Polygon({{8, 14}, {14, 6}, {10, 6}, {10, 2}, {6, 2}, {6, 6}, {2, 6}}), kAmber); });
}

QPixmap OpenListGlyph()
{
    return Glyph([](QPainter& p) {
        p.fillPath(Polygon({{1, 4}, {6, 4}, {7, 6}, {15, 6}, {15, 14}, {1, 14}}), kAmber);
        p.setPen(QPen(QColor(60, 40, 0), 1.2));
        for (int y : {9, 12})
            p.drawLine(QPointF(4, y), QPointF(12, y));
    });
}

QPixmap OpenVideoGlyph()
{
    return Glyph([](QPainter& p) {
        p.fillPath(Polygon({{1, 3}, {6, 3}, {7, 5}, {15, 5}, {15, 14}, {1, 14}}), kAmber);
        p.fillPath(Polygon({{6, 7}, {6, 13}, {11, 10}}), QColor(40, 40, 40));
    });
}

QPixmap AddVideoGlyph()
{
    return Glyph([](QPainter& p) {
        ListLines(p, kLight, 1, 8);
        p.setPen(QPen(kGreen, 2.5));
        p.drawLine(QPointF(12, 6), QPointF(12, 15));
        p.drawLine(QPointF(7.5, 10.5), QPointF(15.5, 10.5));
    });
}

QPixmap SaveListGlyph()
{
    return Glyph([](QPainter& p) {
        p.fillRect(QRectF(2, 2, 12, 12), kBlueish);
        p.fillRect(QRectF(5, 2, 6, 4), kLight);
        p.fillRect(QRectF(4, 9, 8, 5), kLight);
    });
}

// The ink colours only the left image; the greyed one keeps the shape's alpha and drops its
// colour.
QPixmap PreviousGlyph(const QColor& ink)
{
    return Glyph([ink](QPainter& p) {
        p.fillRect(QRectF(2, 3, 2, 10), ink);
        p.fillPath(Polygon({{4, 8}, {9, 3}, {9, 13}}), ink);
        p.fillPath(Polygon({{9, 8}, {14, 3}, {14, 13}}), ink);
    });
}

QPixmap NextGlyph(const QColor& ink)
{
    return Glyph([ink](QPainter& p) {
        p.fillPath(Polygon({{2, 3}, {7, 8}, {2, 13}}), ink);
        p.fillPath(Polygon({{7, 3}, {12, 8}, {7, 13}}), ink);
        p.fillRect(QRectF(12, 3, 2, 10), ink);
    });
}

QPixmap VolumeOnGlyph()
{
    return Glyph([](QPainter& p) {
        Speaker(p);
        p.setPen(QPen(kGreen, 1.5));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree from three o'clock, counterclockwise. Starting
        // at -60 and spanning 120 gives an arc that bulges right, away from the speaker.
        p.drawArc(QRectF(7, 4, 6, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(6, 1, 10, 14), -60 * 16, 120 * 16);
    });
}

QPixmap VolumeOffGlyph()
{
    return Glyph([](QPainter& p) {
        Speaker(p);
        p.setPen(QPen(kRed, 2));
        p.drawLine(QPointF(10.5, 5), QPointF(15, 11));
        p.drawLine(QPointF(15, 5), QPointF(10.5, 11));
    });
}

QPixmap ToggleLayoutGlyph()
{
    return Glyph([](QPainter& p) {
        p.setPen(QPen(kLight, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRectF(2, 10, 12, 4), kAmber);
    });
}

QPixmap InfoGlyph()
{
    return Glyph([](QPainter& p) {
        p.setBrush(kBlueish);
        // Without this the painter's default black pen would outline the disc.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.fillRect(QRectF(7, 7, 2, 6), Qt::white);
        p.fillRect(QRectF(7, 3.5, 2, 2), Qt::white);
    });
}

QPixmap CloseGlyph()
{
    return Draw(30, 20, [](QPainter& p) {
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 5), QPointF(20, 15));
        p.drawLine(QPointF(20, 5), QPointF(10, 15));
    });
}

namespace {

// All pictures made here are 21 high, so shapes centre on y = 10.5.
QPixmap Transport(int width, const Drawing& drawing)
{
    return Draw(width, 21, drawing);
}

} // namespace

QPixmap StepBackPicture()
{
    return Transport(33, [](QPainter& p) {
        p.fillRect(QRectF(8, 4, 3, 13), kGreen);
        p.fillPath(Polygon({{11, 10.5}, {24, 4}, {24, 17}}), kGreen);
    });
}

QPixmap PlayPicture()
{
    // Calls Draw itself because it is 23 high, not 21; the triangle's tip is at the middle, 11.5.
    return Draw(28, 23, [](QPainter& p) { p.fillPath(Polygon({{8, 4}, {8, 19}, {21, 11.5}}), kGreen); });
}

QPixmap PausePicture()
{
    return Transport(25, [](QPainter& p) {
        p.fillRect(QRectF(7, 4, 4, 13), kGreen);
        p.fillRect(QRectF(14, 4, 4, 13), kGreen);
    });
}

QPixmap StopPicture()
{
    return Transport(29, [](QPainter& p) { p.fillRect(QRectF(8, 4, 13, 13), kGreen); });
}

// The step back picture mirrored in its width of 33: the bar at 8 to 11 lands at 22 to 25.
QPixmap StepForwardPicture()
{
    return Transport(33, [](QPainter& p) {
        p.fillPath(Polygon({{9, 4}, {22, 10.5}, {9, 17}}), kGreen);
        p.fillRect(QRectF(22, 4, 3, 13), kGreen);
    });
}

} // namespace Artwork
