#pragma once
// A label with a shadow: its caption is drawn first in the shadow colour, one pixel up and to
// the left, then in its own colour in its place. Sized to its text and shadow.

#include "components/controls/Label.h"

class TRxLabel : public TLabel {
public:
    explicit TRxLabel(QWidget* parent);

    void SetShadowColor(TColor value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kShadowSize = 1;

    TColor shadowColor = TColor::clBtnHighlight;
};
