#include "components/controls/Accessibility.h"

#include "components/controls/Form.h"
#include "components/controls/Image.h"
#include "components/controls/Label.h"
#include "components/controls/Panel.h"
#include "components/controls/RxSlider.h"
#include "components/controls/SpeedButton.h"
#include "components/controls/TrackBar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace {

const char* const kToggleProperty = "sequoraAccessibleChecked";

const TControl* ControlOf(const QWidget* widget)
{
    return dynamic_cast<const TControl*>(widget);
}

// What the mouse could reach: a control that shows and is enabled.
bool WithinReach(const QWidget* control)
{
    return control->isVisible() && control->isEnabled();
}

// Behind a modal dialog (the about box, a file dialog, an error box), where the mouse cannot
// click.
bool BehindModalDialog(const QWidget* control)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && control->window() != modal;
}

// A press or a value from assistive technology acts as the mouse would, from the event loop:
// a handler that opens a dialog must not hold the tool's request open until the dialog closes.
// Where the window takes no input now (behind the program's modal dialogs and message boxes,
// or while a clip opens), it waits in the window's queue as the desktop's other requests do,
// and acts once its turn comes, if the control can still be reached then: it is never dropped
// because a dialog was open. Behind a modal window that the program did not open through its
// dialogs, it does nothing, as the mouse could not click there either.
void ActWhenAdmitted(QWidget* control, std::function<void()> act)
{
    QMetaObject::invokeMethod(
        control,
        [control = QPointer<QWidget>(control), act = std::move(act)] {
            if (!control)
                return;
            if (!EventDoor::MayRunNow(TEventSource::Request)) {
                EventDoor::Enter(TEventSource::Request,
                                 [control, act] { ActWhenAdmitted(control, act); }, control);
                return;
            }
            if (WithinReach(control) && !BehindModalDialog(control))
                act();
        },
        Qt::QueuedConnection);
}

// A picture or a speed button: a button that a press clicks. A picture that nothing is bound
// to (the about box's) is a graphic, with nothing to press.
class PressableInterface final : public QAccessibleWidget {
public:
    PressableInterface(QWidget* widget, std::function<bool()> isBound, std::function<void()> clickIt)
        : QAccessibleWidget(widget, QAccessible::Button), bound(std::move(isBound)), click(std::move(clickIt))
    {
    }

    QAccessible::Role role() const override { return bound() ? QAccessible::Button : QAccessible::Graphic; }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return AccessibleNameOf(widget());
        case QAccessible::Description: return ControlOf(widget())->Hint();
        default: return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QVariant checked = widget()->property(kToggleProperty);
        if (checked.isValid()) {
            state.checkable = true;
            state.checked = checked.toBool();
        }
        return state;
    }

    QStringList actionNames() const override { return bound() ? QStringList{pressAction()} : QStringList{}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Only what the mouse could click: a control hidden (the list's buttons in the compact
    // strip, the one of the two mute buttons not showing) or disabled is not pressed.
    void doAction(const QString& action) override
    {
        if (action != pressAction() || !bound() || !WithinReach(widget()))
            return;
        ActWhenAdmitted(widget(), click);
    }

private:
    std::function<bool()> bound;
    std::function<void()> click;
};

// A value over a range: the position slider, the track bar.
struct ValueReadings {
    std::function<int()> value, minimum, maximum, step;
    std::function<void(int)> set;
};

// A position set on the slider from outside is a seek as the mouse makes it: a press on the
// thumb, the thumb moved to the place, the release there, each through its event.
void DragThumbTo(TRxSlider& slider, int position)
{
    QPoint at = slider.ThumbRect().center();
    if (!RaiseEvent(slider.OnMouseDown, &slider, TMouseButton::mbLeft, Shift::ssLeft, at.x(), at.y()))
        return;
    slider.SetValue(position);
    at = slider.ThumbRect().center();
    RaiseEvent(slider.OnMouseUp, &slider, TMouseButton::mbLeft, TShiftState{0}, at.x(), at.y());
}

class ValueInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ValueInterface(QWidget* widget, ValueReadings valueReadings)
        : QAccessibleWidget(widget, QAccessible::Slider), readings(std::move(valueReadings))
    {
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return AccessibleNameOf(widget());
        case QAccessible::Description: return ControlOf(widget())->Hint();
        case QAccessible::Value: return QString::number(readings.value());
        default: return QAccessibleWidget::text(kind);
        }
    }

    QVariant currentValue() const override { return readings.value(); }
    QVariant minimumValue() const override { return readings.minimum(); }
    QVariant maximumValue() const override { return readings.maximum(); }
    QVariant minimumStepSize() const override { return readings.step(); }

    void setCurrentValue(const QVariant& wanted) override
    {
        if (!readings.set || !WithinReach(widget()) || !wanted.canConvert<int>())
            return;
        ActWhenAdmitted(widget(), [set = readings.set, value = wanted.toInt()] { set(value); });
    }

private:
    ValueReadings readings;
};

// A label given a name of its own (the clip counter): the name says what it counts, its text
// is the description and the value.
class NamedLabelInterface final : public QAccessibleWidget {
public:
    explicit NamedLabelInterface(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return widget()->accessibleName();
        case QAccessible::Description:
        case QAccessible::Value: return static_cast<const QLabel*>(widget())->text().trimmed();
        default: return QAccessibleWidget::text(kind);
        }
    }
};

// A window of the program: the main window is a frame, which reports itself active while it
// has the focus (a screen reader follows the focus only inside the active frame), and a window
// with a dialog's border is a dialog.
class FormInterface final : public QAccessibleWidget {
public:
    explicit FormInterface(TForm* form) : QAccessibleWidget(form, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        return static_cast<const TForm*>(widget())->BorderStyle() == TFormBorderStyle::bsDialog ? QAccessible::Dialog
                                                                                                  : QAccessible::Window;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.active = widget()->isActiveWindow();
        return state;
    }
};

QAccessibleInterface* MakeInterface(const QString&, QObject* object)
{
    if (auto* form = dynamic_cast<TForm*>(object))
        return new FormInterface(form);
    // A panel only groups the controls on it.
    if (auto* panel = dynamic_cast<TPanel*>(object))
        return new QAccessibleWidget(panel, QAccessible::Pane);
    if (auto* image = dynamic_cast<TImage*>(object))
        return new PressableInterface(
            image, [image] { return static_cast<bool>(image->OnClick); },
            [image = QPointer<TImage>(image)] { if (image) image->Click(); });
    if (auto* button = dynamic_cast<TSpeedButton*>(object))
        return new PressableInterface(
            button, [button] { return static_cast<bool>(button->OnClick); },
            [button = QPointer<TSpeedButton>(button)] { if (button) button->Click(); });
    if (auto* slider = dynamic_cast<TRxSlider*>(object))
        return new ValueInterface(slider, {[slider] { return slider->Value(); },
                                           [slider] { return slider->MinValue(); },
                                           [slider] { return slider->MaxValue(); },
                                           [slider] { return slider->Increment(); },
                                           [slider = QPointer<TRxSlider>(slider)](int value) {
                                               if (slider)
                                                   DragThumbTo(*slider, value);
                                           }});
    // A value set by assistive technology moves the track bar as the user's own move does,
    // which tells the window of it.
    if (auto* trackBar = dynamic_cast<TTrackBar*>(object))
        return new ValueInterface(trackBar, {[trackBar] { return trackBar->Position(); },
                                             [trackBar] { return trackBar->Min(); },
                                             [trackBar] { return trackBar->Max(); },
                                             [trackBar] { return trackBar->LineSize(); },
                                             [trackBar = QPointer<TTrackBar>(trackBar)](int value) {
                                                 if (trackBar)
                                                     trackBar->setSliderPosition(value);
                                             }});
    if (auto* label = dynamic_cast<TLabel*>(object); label && !label->accessibleName().isEmpty())
        return new NamedLabelInterface(label);
    return nullptr;
}

} // namespace

void InstallAccessibility()
{
    QAccessible::installFactory(MakeInterface);
}

void AnnounceValueChange(QWidget* control, int value)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleValueChangeEvent event(control, value);
    QAccessible::updateAccessibility(&event);
}

void SetAccessibleToggle(QWidget* button, bool checked)
{
    button->setProperty(kToggleProperty, checked);
}

QString AccessibleNameOf(const QWidget* control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    if (const TControl* own = ControlOf(control); own && !own->Hint().isEmpty())
        return own->Hint();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return QString(button->text()).remove(QLatin1Char('&'));
    return {};
}
