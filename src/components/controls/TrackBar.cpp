#include "components/controls/TrackBar.h"

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent), TControl(this)
{
    setRange(0, 65535);
    setSingleStep(1);
    setPageStep(2);
    setValue(0);
    setTickPosition(QSlider::NoTicks);
    setTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setContentsMargins(1, 1, 1, 1);
    // Qt reports a user's action before it stores the new value: store it first, so that the
    // handler reads the position the user chose. Programmatic changes trigger no action.
    connect(this, &QAbstractSlider::actionTriggered, this, [this] { UserMoved(); });
}

void TTrackBar::UserMoved()
{
    setValue(sliderPosition());
    const TNotifyEvent handler = OnChange;   // the handler may unassign the event
    RaiseEvent(handler, this);
}

void TTrackBar::SetPosition(int position)
{
    setValue(position);
}

void TTrackBar::SetEnabled(bool enabled)
{
    setEnabled(enabled);
}
