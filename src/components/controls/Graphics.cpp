#include "components/controls/Graphics.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

QColor ToQColor(TColor color)
{
    switch (color) {
    case TColor::clBlack: return Qt::black;
    case TColor::clBtnFace: return QApplication::palette().color(QPalette::Button);
    case TColor::clBtnText: return QApplication::palette().color(QPalette::ButtonText);
    case TColor::clWindowText: return QApplication::palette().color(QPalette::WindowText);
    case TColor::clYellow: return QColor(255, 255, 0);
    case TColor::clBlue: return QColor(0, 0, 255);
    case TColor::clRed: return QColor(255, 0, 0);
    case TColor::clActiveCaption: return QColor(0x0A, 0x24, 0x6A);
    case TColor::clBtnHighlight: return QApplication::palette().color(QPalette::Light);
    }
    return Qt::black;
}

namespace {

double RelativeLuminance(const QColor& color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

double ContrastRatio(const QColor& one, const QColor& other)
{
    const double a = RelativeLuminance(one), b = RelativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The designed face is an 8-point sans with narrow metrics. Of the free faces, DejaVu Sans
// Condensed comes closest: a text height of 13 pixels as designed, and its bold "Lista
// Esecuzione Video" is 127 pixels wide against the designed 133 (DejaVu Sans gives 141,
// Liberation Sans 122 with a text height of 12). Without it the system's sans stands in.
QFont WindowFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void SetBackground(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    palette.setColor(QPalette::Base, ToQColor(color));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void SetTextColor(QWidget* widget, TColor color)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ToQColor(color));
    widget->setPalette(palette);
}

void SetBold(QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}
