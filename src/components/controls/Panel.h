#pragma once
// A rectangular container: a colour, an optional bevel, and a double click of its own.

#include "components/controls/Control.h"
#include "components/controls/Graphics.h"

#include <QFrame>

enum class TBevelCut { bvNone, bvRaised, bvLowered };

class TPanel : public QFrame, public TControl {
public:
    explicit TPanel(QWidget* parent);

    void SetColor(TColor color);
    void SetBevelOuter(TBevelCut bevel);

    TNotifyEvent OnDblClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
