#pragma once
// A label with a shadow: its caption is drawn first in the shadow colour, offset up and to the
// left by the shadow size, then in its own colour in its place. Sized to its text and shadow.

#include "platform/Label.h"

class TRxLabel : public TLabel {
public:
    explicit TRxLabel(QWidget* parent);

    int ShadowSize() const { return shadowSize; }
    void SetShadowSize(int value);
    TColor ShadowColor() const { return shadowColor; }
    void SetShadowColor(TColor value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int shadowSize = 1;
    TColor shadowColor = TColor::clBtnHighlight;
};
