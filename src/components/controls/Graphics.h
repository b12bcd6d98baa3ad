#pragma once
// Colours and fonts of the designed look.

#include <QColor>
#include <QFont>

enum class TColor { clBlack, clBtnFace, clBtnText, clWindowText, clYellow, clBlue, clRed, clActiveCaption, clBtnHighlight };

QColor ToQColor(TColor color);

// How far apart two colours stand for the eye: 1 for the same lightness, 21 for black on white
// (the ratio of their relative luminances, each plus 0.05). Text reads at 3 and above.
double ContrastRatio(const QColor& one, const QColor& other);

// The window font: a narrow sans serif at 8 points.
QFont WindowFont();

class QWidget;
// Fills the widget's background with the colour (a solid, opaque control).
void SetBackground(QWidget* widget, TColor color);
// Sets the colour text is drawn in.
void SetTextColor(QWidget* widget, TColor color);
void SetBold(QWidget* widget, bool bold);
