#pragma once
// A line of text on its parent's background, sized to its text.

#include "components/controls/Control.h"
#include "components/controls/Graphics.h"

#include <QLabel>
#include <QPointer>

class TLabel : public QLabel, public TControl {
public:
    explicit TLabel(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    void SetFontColor(TColor color);
    void SetBold(bool bold);

    // Lets the caption run on past the right edge of the label's parent, over the parent's
    // neighbours: the label is drawn on `ancestor`, above its other children, at its place
    // on the parent, which it keeps when the parent moves.
    void DrawOnto(QWidget* ancestor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FollowPlace();

    QPointer<QWidget> placeParent;   // the designed parent, while the label is drawn elsewhere
    QPoint place;                    // the label's place on it
};

// A bold label in the given colour at its designed place, sized to its caption.
TLabel* PlaceBoldLabel(QWidget* parent, int left, int top, const QString& caption, TColor color);
