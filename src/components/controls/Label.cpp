/*
 * Shows a plain-text caption in a label sized to fit it, and can lift the label above other
 * widgets by moving it to an ancestor. After DrawOnto, an event filter on the widgets in between
 * keeps the label over its old place.
 */
#include "components/controls/Label.h"

#include <QEvent>
#include <QMouseEvent>

TLabel::TLabel(QWidget* parent) : QLabel(parent), TControl(this)
{
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    adjustSize();
}

void TLabel::SetFontColor(TColor color)
{
    SetTextColor(this, color);
}

void TLabel::SetBold(bool bold)
{
    ::SetBold(this, bold);
    adjustSize();
}

void TLabel::DrawOnto(QWidget* ancestor)
{
    // Both are read before setParent, which changes the parent, resets the position and hides the
    // label; hence the show() at the end.
    placeParent = parentWidget();
    place = pos();
    setParent(ancestor);
    for (QWidget* above = placeParent; above && above != ancestor; above = above->parentWidget())
        above->installEventFilter(this);
    FollowPlace();
    raise();
    show();
}

void TLabel::FollowPlace()
{
    // A place of 5, 3 in a panel at 10, 40 of the new parent gives 15, 43.
    if (placeParent && parentWidget())
        move(placeParent->mapTo(parentWidget(), place));
}

bool TLabel::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        FollowPlace();
    return false;
}

// A label has no mouse handlers; its clicks end on it and never reach the panel behind.
void TLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

TLabel* PlaceBoldLabel(QWidget* parent, int left, int top, const QString& caption, TColor color)
{
    // The size of 0 by 13 is provisional: SetBold and SetCaption each fit the label to its text.
    TLabel* label = PlaceControl<TLabel>(parent, left, top, 0, 13);
    label->SetFontColor(color);
    label->SetBold(true);
    label->SetCaption(caption);
    return label;
}
