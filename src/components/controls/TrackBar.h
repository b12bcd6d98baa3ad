#pragma once
// The track bar: a horizontal slider over 0..65535 that tells of every move the user makes.

#include "components/controls/Control.h"

#include <QSlider>

class TTrackBar : public QSlider, public TControl {
public:
    explicit TTrackBar(QWidget* parent);

    int Position() const { return value(); }
    void SetPosition(int position);   // clamped into Min..Max; raises no OnChange

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled);    // raises no OnChange

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    void SetMax(int value) { setMaximum(value); }
    int LineSize() const { return singleStep(); }          // arrow keys
    int PageSize() const { return pageStep(); }            // page keys, clicks on the channel

    // Raised for each move the user makes (each step of a drag, each key, each click on the
    // channel), once the new position is stored. May be unassigned at any time.
    TNotifyEvent OnChange;

private:
    void UserMoved();
};
