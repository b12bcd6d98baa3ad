#pragma once
// What every visual component shares: its hint, whether the hint shows, and its alignment in
// its parent.

#include "components/application/Events.h"

#include <QString>

class QMouseEvent;
class QWidget;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TObject {
public:
    explicit TControl(QWidget* self) : widget(self) {}

    QString Hint() const { return hint; }
    void SetHint(const QString& text);
    // A control shows its hint only where its own ShowHint is on; the window's is off.
    bool ShowHint() const { return showHint; }
    void SetShowHint(bool value);

    TAlign Align() const { return align; }
    void SetAlign(TAlign value);

    void SetBounds(int left, int top, int width, int height);

private:
    void UpdateToolTip();

    QWidget* widget;
    QString hint;
    bool showHint = false;
    TAlign align = TAlign::alNone;
};

// Places the aligned children of a parent: top, bottom, left, right, then client, each taking
// the edge of what the earlier ones left. Runs again whenever the parent or an aligned child is
// resized, shown or hidden.
void ArrangeAlignedChildren(QWidget* parent);

// A control made at its designed place in its parent, which owns it.
template <class Control>
Control* PlaceControl(QWidget* parent, int left, int top, int width, int height)
{
    auto* control = new Control(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

// The keys and mouse buttons held during a mouse event.
TShiftState ShiftStateOf(const QMouseEvent* event);
