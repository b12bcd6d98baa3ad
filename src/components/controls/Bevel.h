#pragma once
// A drawn frame or box in the button-face shades: a sunken or raised edge around a group of
// controls, or a rule across the window. It only draws; the mouse passes through it.

#include "components/controls/Control.h"

#include <QWidget>

enum class TBevelShape { bsBox, bsFrame };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public QWidget, public TControl {
public:
    explicit TBevel(QWidget* parent);

    void SetShape(TBevelShape value);
    void SetStyle(TBevelStyle value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape shape = TBevelShape::bsBox;
    TBevelStyle style = TBevelStyle::bsLowered;
};
