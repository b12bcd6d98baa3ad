#pragma once
// A line of text on its parent's background, sized to its text.

#include "platform/Control.h"
#include "platform/Graphics.h"

#include <QLabel>

class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    void SetFontColor(TColor color);
    void SetBold(bool bold);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A bold label in the given colour at its designed place, sized to its caption.
TLabel* PlaceBoldLabel(QWidget* parent, int left, int top, const QString& caption, TColor color);
