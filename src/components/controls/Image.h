#pragma once
// A picture drawn transparently over its parent. A press and release on it is a click; the
// second press of a double click raises the double click instead of a second click.

#include "components/controls/Control.h"

#include <QPixmap>
#include <QWidget>

class TImage : public QWidget, public TControl {
public:
    explicit TImage(QWidget* parent);

    void SetPicture(const QPixmap& picture);
    // Sizes the control to its picture.
    void SetAutoSize(bool value);
    // Scales the picture to fill the control, without keeping its proportions.
    void SetStretch(bool value);

    // Runs the click's handler, as a press and release of the mouse on the picture does.
    void Click();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QPixmap picture;
    bool autoSize = false;
    bool stretch = false;
    bool clicked = false;   // a left press that a release may turn into a click
};
