#pragma once
// Colours and fonts of the designed look.

#include <QColor>
#include <QFont>

enum class TColor { clBlack, clBtnFace, clWindowText, clYellow, clBlue, clRed, clActiveCaption, clBtnHighlight };

QColor ToQColor(TColor color);

// The window font: a narrow sans serif at 8 points.
QFont WindowFont();

class QWidget;
// Fills the widget's background with the colour (a solid, opaque control).
void SetBackground(QWidget* widget, TColor color);
// Sets the colour text is drawn in.
void SetTextColor(QWidget* widget, TColor color);
void SetBold(QWidget* widget, bool bold);
