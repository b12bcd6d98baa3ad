#include "components/controls/RxSlider.h"

#include "components/controls/Accessibility.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Pixel geometry of the look, sized for a free area of 125 x 26.
constexpr int kFrameMargin = 2;     // room for the focus frame around the track
constexpr int kThumbWidth = 10;
constexpr int kThumbHeight = 14;
constexpr int kGrooveHeight = 5;
constexpr int kTrackHitSlack = 3;   // a press this close above or below the track still hits it
constexpr int kPointsBand = 6;      // the strip under the thumb that holds the tick points
constexpr int kPointSize = 2;
constexpr int kMinPointSpacing = 10;
constexpr int kMaxPointIntervals = 10;

const QColor kBackground(Qt::black);
const QColor kGrooveFill(0x26, 0x26, 0x2a);
const QColor kGrooveEdge(0x50, 0x50, 0x58);
const QColor kGroovePassed(0x3a, 0x55, 0x7a);
const QColor kThumbTop(0xf4, 0xf4, 0xf4);
const QColor kThumbBottom(0xb4, 0xb4, 0xb8);
const QColor kThumbEdge(0x70, 0x70, 0x78);
const QColor kPoint(0x8c, 0x8c, 0x8c);
const QColor kFocusFrame(0xa0, 0xa0, 0xa0);

// num / den rounded to the nearest whole number, for num >= 0 and den > 0.
long long RoundedDiv(long long num, long long den)
{
    return (num + den / 2) / den;
}

std::optional<TMouseButton> ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
    }
}


bool ChangesChildGeometry(QEvent::Type type)
{
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
           type == QEvent::Hide;
}

}  // namespace

TRxSlider::TRxSlider(QWidget* parent) : QWidget(parent), TControl(this)
{
    // Tab brings the focus here; of the mouse presses only the left one takes it, by hand.
    setFocusPolicy(Qt::TabFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    setAutoFillBackground(true);

    repeatTimer.setTimerType(Qt::PreciseTimer);
    repeatTimer.setInterval(RepeatIntervalMs);
    connect(&repeatTimer, &QTimer::timeout, this, [this] {
        if (PointerOnStepSide())
            StepTowardPointer();
    });
}

// --- range and value ---------------------------------------------------------------------

void TRxSlider::SetMinValue(int newMin)
{
    if (newMin == minValue || newMin >= maxValue)
        return;
    minValue = newMin;
    AfterRangeChange();
}

void TRxSlider::SetMaxValue(int newMax)
{
    if (newMax == maxValue || newMax <= minValue)
        return;
    maxValue = newMax;
    AfterRangeChange();
}

void TRxSlider::AfterRangeChange()
{
    const long long span = static_cast<long long>(maxValue) - minValue;
    if (increment > span)
        increment = static_cast<int>(span);
    update();   // the same value stands elsewhere on a new range
    SetValue(value);
}

void TRxSlider::SetIncrement(int newIncrement)
{
    if (newIncrement < 1)
        return;
    const long long span = static_cast<long long>(maxValue) - minValue;
    increment = static_cast<int>(std::min<long long>(newIncrement, span));
}

void TRxSlider::SetValue(int newValue)
{
    if (newValue > maxValue)
        newValue = maxValue;
    if (newValue < minValue)
        newValue = minValue;
    if (newValue == value)
        return;
    // The position timer writes the value every 10 ms; most writes leave the thumb where it
    // was, and those need no repaint.
    // A screen reader hears of what shows: the thumb's moves, and every key's step.
    const QRect thumbBefore = ThumbRect();
    value = newValue;
    if (ThumbRect() != thumbBefore) {
        update();
        AnnounceValueChange(this, value);
    } else if (keyStep) {
        AnnounceValueChange(this, value);
    }
    RaiseEvent(OnChange, this);
}

void TRxSlider::SetValueClamped(long long wanted)
{
    SetValue(static_cast<int>(std::clamp<long long>(wanted, INT_MIN, INT_MAX)));
}

// --- geometry ----------------------------------------------------------------------------

QRect TRxSlider::FreeArea() const
{
    // Children stacked on the bottom edge (a panel aligned to the bottom, and whatever sits on
    // top of it there) cover the lower part; the slider lives in what is left above them.
    int bottom = height();
    for (bool shrank = true; shrank;) {
        shrank = false;
        for (QObject* object : children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(this))
                continue;
            const QRect area = child->geometry();
            const int top = std::max(0, area.top());
            if (top < bottom && area.bottom() + 1 >= bottom) {
                bottom = top;
                shrank = true;
            }
        }
    }
    return QRect(0, 0, width(), bottom);
}

QRect TRxSlider::TrackRect() const
{
    const QRect free = FreeArea();
    const int centreY = free.top() + (free.height() - kPointsBand) / 2;
    return QRect(free.left() + kFrameMargin, centreY - kGrooveHeight / 2,
                 std::max(0, free.width() - 2 * kFrameMargin), kGrooveHeight);
}

QRect TRxSlider::ThumbRect() const
{
    const QRect track = TrackRect();
    const int centreY = track.top() + kGrooveHeight / 2;
    return QRect(ThumbLeftFor(value), centreY - kThumbHeight / 2, kThumbWidth, kThumbHeight);
}

int TRxSlider::ThumbTravel() const
{
    return std::max(0, TrackRect().width() - kThumbWidth);
}

int TRxSlider::ThumbLeftFor(int forValue) const
{
    const long long span = static_cast<long long>(maxValue) - minValue;
    const long long offset = static_cast<long long>(forValue) - minValue;
    return TrackRect().left() + static_cast<int>(RoundedDiv(offset * ThumbTravel(), span));
}

int TRxSlider::ValueAtThumbLeft(int thumbLeft) const
{
    const int travel = ThumbTravel();
    if (travel == 0)
        return minValue;
    const long long offset = std::clamp(thumbLeft - TrackRect().left(), 0, travel);
    const long long span = static_cast<long long>(maxValue) - minValue;
    return static_cast<int>(minValue + RoundedDiv(offset * span, travel));
}

// --- children ----------------------------------------------------------------------------

bool TRxSlider::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded) {
        // Watch every child from the start: a panel placed or shown later moves the track.
        static_cast<QChildEvent*>(e)->child()->installEventFilter(this);
        update();
    } else if (e->type() == QEvent::ChildRemoved) {
        update();
    }
    return QWidget::event(e);
}

bool TRxSlider::eventFilter(QObject* watched, QEvent* e)
{
    if (watched->parent() == this && ChangesChildGeometry(e->type()))
        update();
    return QWidget::eventFilter(watched, e);
}

// --- mouse -------------------------------------------------------------------------------

void TRxSlider::mousePressEvent(QMouseEvent* e)
{
    const std::optional<TMouseButton> button = ButtonOf(e->button());
    if (!button) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    // The handler comes first; when it fails, the press goes no further here.
    if (!RaiseEvent(OnMouseDown, this, *button, ShiftStateOf(e), at.x(), at.y()))
        return;
    if (*button == TMouseButton::mbLeft)
        StartOwnPress(at);
}

void TRxSlider::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click: the handlers hear of it, the slider lets it pass.
    const std::optional<TMouseButton> button = ButtonOf(e->button());
    if (!button) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    if (*button == TMouseButton::mbLeft && !RaiseEvent(OnDblClick, this))
        return;
    RaiseEvent(OnMouseDown, this, *button, ShiftStateOf(e) | Shift::ssDouble, at.x(), at.y());
}

void TRxSlider::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (thumbHeld)
        DragThumbTo(at);
    else if (stepDirection != 0)
        stepPointer = at;
}

void TRxSlider::mouseReleaseEvent(QMouseEvent* e)
{
    const std::optional<TMouseButton> button = ButtonOf(e->button());
    if (!button) {
        e->ignore();
        return;
    }
    const QPoint at = e->position().toPoint();
    if (*button == TMouseButton::mbLeft) {
        if (thumbHeld)
            DragThumbTo(at);
        LetGo();
    }
    // Only now, so that the handler reads the value the press ended with.
    RaiseEvent(OnMouseUp, this, *button, ShiftStateOf(e), at.x(), at.y());
}

void TRxSlider::StartOwnPress(QPoint at)
{
    setFocus(Qt::MouseFocusReason);
    const QRect thumb = ThumbRect();
    if (thumb.contains(at)) {
        thumbHeld = true;
        grabOffset = at.x() - thumb.left();
        return;
    }
    const QRect trackHit = TrackRect().adjusted(0, -kTrackHitSlack, 0, kTrackHitSlack);
    if (trackHit.contains(at)) {
        stepDirection = at.x() < thumb.left() ? -1 : 1;
        stepPointer = at;
        StepTowardPointer();
        repeatTimer.start();
    }
}

void TRxSlider::DragThumbTo(QPoint pointer)
{
    SetValue(ValueAtThumbLeft(pointer.x() - grabOffset));
}

void TRxSlider::StepTowardPointer()
{
    SetValueClamped(static_cast<long long>(value) + static_cast<long long>(stepDirection) * increment);
}

bool TRxSlider::PointerOnStepSide() const
{
    const QRect thumb = ThumbRect();
    return stepDirection < 0 ? stepPointer.x() < thumb.left() : stepPointer.x() > thumb.right();
}

void TRxSlider::LetGo()
{
    thumbHeld = false;
    stepDirection = 0;
    repeatTimer.stop();
}

void TRxSlider::hideEvent(QHideEvent* e)
{
    // A hidden slider may never see the release: do not leave a press repeating.
    LetGo();
    QWidget::hideEvent(e);
}

// --- keys --------------------------------------------------------------------------------

void TRxSlider::keyPressEvent(QKeyEvent* e)
{
    const QScopedValueRollback stepping(keyStep, true);
    switch (e->key()) {
    case Qt::Key_Home: SetValue(minValue); break;
    case Qt::Key_End: SetValue(maxValue); break;
    case Qt::Key_Left: SetValueClamped(static_cast<long long>(value) - increment); break;
    case Qt::Key_Right: SetValueClamped(static_cast<long long>(value) + increment); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

// --- look --------------------------------------------------------------------------------

void TRxSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // Children cover the rest; drawing only where the slider is seen keeps it whole.
    painter.setClipRect(FreeArea());
    DrawTrack(painter);
    DrawPoints(painter);
    DrawThumb(painter);
    if (hasFocus())
        DrawFocusFrame(painter);
}

void TRxSlider::DrawTrack(QPainter& painter) const
{
    const QRect track = TrackRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kGrooveEdge);
    painter.setBrush(kGrooveFill);
    painter.drawRoundedRect(QRectF(track).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    // The part before the thumb, a shade lighter, reads as the way already played.
    const QRect thumb = ThumbRect();
    const QRectF passed(track.left() + 1, track.top() + 1, thumb.center().x() - track.left(),
                        track.height() - 2);
    if (passed.width() > 0)
        painter.fillRect(passed, kGroovePassed);
    painter.restore();
}

void TRxSlider::DrawPoints(QPainter& painter) const
{
    const int travel = ThumbTravel();
    const int intervals = std::clamp(travel / kMinPointSpacing, 1, kMaxPointIntervals);
    const int firstX = TrackRect().left() + kThumbWidth / 2 - kPointSize / 2;
    const int y = ThumbRect().bottom() + 3;
    for (int i = 0; i <= intervals; ++i) {
        const int x = firstX + static_cast<int>(RoundedDiv(static_cast<long long>(i) * travel,
                                                           intervals));
        painter.fillRect(x, y, kPointSize, kPointSize, kPoint);
    }
}

void TRxSlider::DrawThumb(QPainter& painter) const
{
    const QRectF thumb = QRectF(ThumbRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient shade(thumb.topLeft(), thumb.bottomLeft());
    shade.setColorAt(0, kThumbTop);
    shade.setColorAt(1, kThumbBottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(kThumbEdge);
    painter.setBrush(shade);
    painter.drawRoundedRect(thumb, 2, 2);
    painter.restore();
}

void TRxSlider::DrawFocusFrame(QPainter& painter) const
{
    painter.save();
    painter.setPen(QPen(kFocusFrame, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(FreeArea().adjusted(0, 0, -1, -1));
    painter.restore();
}
