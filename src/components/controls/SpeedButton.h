#pragma once
// A push button that never takes the keyboard focus. Each press and release is one click, so a
// double click is two clicks. A flat one shows its border only under the pointer or pressed.

#include "components/controls/Control.h"
#include "components/controls/Graphics.h"

#include <QToolButton>

class TSpeedButton : public QToolButton, public TControl {
public:
    explicit TSpeedButton(QWidget* parent);

    void SetFlat(bool flat);
    // A glyph holds its images side by side: the normal one, then (with two) the greyed one
    // for the disabled state.
    void SetGlyph(const QPixmap& glyph, int numGlyphs);
    void SetCaption(const QString& caption);
    void SetFontColor(TColor color);

    // Runs the click's handler, as a press and release of the mouse on the button does.
    void Click();

    TNotifyEvent OnClick;
    TMouseMoveEvent OnMouseMove;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};
