#pragma once
// The position slider: a horizontal thumb over a track with tick points, drawn on black in the
// part of the widget that its child controls leave free.

#include "components/controls/Control.h"

#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QPainter;

class TRxSlider : public QWidget, public TControl {
    Q_OBJECT

public:
    explicit TRxSlider(QWidget* parent);

    int MinValue() const { return minValue; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue; }
    void SetMaxValue(int value);
    int Value() const { return value; }
    void SetValue(int newValue);
    int Increment() const { return increment; }
    void SetIncrement(int value);

    TNotifyEvent OnChange, OnDblClick;
    TMouseEvent OnMouseDown, OnMouseUp;

    // How often a press held on the track moves the thumb again.
    static constexpr int RepeatIntervalMs = 400;

    // The geometry drawing and hit testing share, in widget coordinates. The free area is the
    // part of the widget above the visible children that sit on its bottom edge.
    QRect FreeArea() const;
    QRect TrackRect() const;
    QRect ThumbRect() const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // How far the thumb's left edge can move, in pixels, and where that movement starts.
    int ThumbTravel() const;
    int ThumbLeftFor(int forValue) const;
    int ValueAtThumbLeft(int thumbLeft) const;

    void StartOwnPress(QPoint at);
    void DragThumbTo(QPoint pointer);
    void StepTowardPointer();
    bool PointerOnStepSide() const;
    void LetGo();
    void AfterRangeChange();
    void SetValueClamped(long long wanted);

    void DrawTrack(QPainter& painter) const;
    void DrawPoints(QPainter& painter) const;
    void DrawThumb(QPainter& painter) const;
    void DrawFocusFrame(QPainter& painter) const;

    int minValue = 0;
    int maxValue = 100;
    int value = 0;
    int increment = 1;

    // A held thumb follows the pointer at this distance from its left edge.
    bool thumbHeld = false;
    bool keyStep = false;   // a key's step is being taken
    int grabOffset = 0;

    // A press held on the track beside the thumb: the side it moves toward (-1 or +1) and
    // where the pointer is now.
    int stepDirection = 0;
    QPoint stepPointer;
    QTimer repeatTimer;
};
