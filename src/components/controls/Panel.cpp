/*
 * Applies a panel's colour and bevel and ends mouse presses here, passing on only a left double
 * click, as OnDblClick.
 */
#include "components/controls/Panel.h"

#include <QMouseEvent>

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this)
{
    SetBevelOuter(TBevelCut::bvRaised);
    SetColor(TColor::clBtnFace);
}

void TPanel::SetColor(TColor color)
{
    SetBackground(this, color);
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    switch (bevel) {
    case TBevelCut::bvNone: setFrameStyle(QFrame::NoFrame); break;
    case TBevelCut::bvRaised: setFrameStyle(QFrame::Panel | QFrame::Raised); break;
    case TBevelCut::bvLowered: setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    }
    setLineWidth(1);
    // The frame is 0 pixels wide without a bevel and 1 with one, so the room for aligned children
    // may have changed.
    ArrangeAlignedChildren(this);
}

// A panel keeps its own mouse presses: they never reach the window behind it.
void TPanel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Accepted whichever the button, so the parent gets none.
    event->accept();
    if (event->button() == Qt::LeftButton)
        RaiseEvent(OnDblClick, this);
}
