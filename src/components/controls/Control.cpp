/*
 * Keeps aligned child widgets fitted into their parent, and applies the hints, bounds and mouse
 * state of controls. SetAlign records the alignment as a property on the widget, puts one shared
 * event filter on the widget and its parent, and arranges the parent at once. Later size and
 * visibility events come through that filter to ArrangeAlignedChildren, which hands Place a
 * rectangle of free room that shrinks with each child put at an edge.
 */
#include "components/controls/Control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QSet>
#include <QWidget>

namespace {

const char* const kAlignProperty = "sequoraAlign";

TAlign AlignOf(const QWidget* widget)
{
    const QVariant value = widget->property(kAlignProperty);
    return value.isValid() ? static_cast<TAlign>(value.toInt()) : TAlign::alNone;
}

// Re-arranges a parent whenever it or one of its aligned children changes size or visibility.
class AlignWatcher final : public QObject {
public:
    static AlignWatcher& Instance()
    {
        static AlignWatcher watcher;
        return watcher;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // These two also arrive when a child is shown or hidden while its parent is not visible,
        // when plain Show and Hide do not.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            break;
        default:
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Resize)
            ArrangeAlignedChildren(widget);
        // A change in an aligned widget alters the room of its siblings, so the parent is arranged
        // too; a window takes no room in its owner.
        if (!widget->isWindow() && AlignOf(widget) != TAlign::alNone)
            ArrangeAlignedChildren(widget->parentWidget());
        return false;
    }
};

// Parents being arranged right now: placing a child resizes it, which must not start the same
// parent's arrangement again (a child's own children are arranged as usual).
QSet<QWidget*> arranging;

void Place(QWidget* child, TAlign align, QRect& room)
{
    switch (align) {
    case TAlign::alTop:
        child->setGeometry(room.left(), room.top(), room.width(), child->height());
        room.setTop(room.top() + child->height());
        break;
    case TAlign::alBottom:
        // QRect's bottom is inclusive, hence the + 1: in a room from 0 to 99, a child 15 high goes
        // at 99 + 1 - 15 = 85, and the room then ends at 84.
        child->setGeometry(room.left(), room.bottom() + 1 - child->height(), room.width(), child->height());
        room.setBottom(room.bottom() - child->height());
        break;
    case TAlign::alLeft:
        child->setGeometry(room.left(), room.top(), child->width(), room.height());
        room.setLeft(room.left() + child->width());
        break;
    case TAlign::alRight:
        child->setGeometry(room.right() + 1 - child->width(), room.top(), child->width(), room.height());
        room.setRight(room.right() - child->width());
        break;
    case TAlign::alClient:
        child->setGeometry(room);
        break;
    case TAlign::alNone:
        break;
    }
}

} // namespace

void ArrangeAlignedChildren(QWidget* parent)
{
    if (!parent || arranging.contains(parent))
        return;
    arranging.insert(parent);
    QRect room = parent->contentsRect();
    for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        // Children with the same alignment stack in children() order, which raising or lowering a
        // widget changes; alClient children all get the same rectangle.
        for (QObject* object : parent->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            // Testing isHidden and not isVisible lets children be placed before their parent is
            // first shown.
            if (child && !child->isWindow() && !child->isHidden() && AlignOf(child) == align)
                Place(child, align, room);
        }
    }
    arranging.remove(parent);
}

void TControl::SetHint(const QString& text)
{
    hint = text;
    UpdateToolTip();
}

void TControl::SetShowHint(bool value)
{
    showHint = value;
    UpdateToolTip();
}

void TControl::UpdateToolTip()
{
    widget->setToolTip(showHint ? hint : QString());
}

void TControl::SetAlign(TAlign value)
{
    align = value;
    // Set before arranging, since AlignOf reads this property and not the align field.
    widget->setProperty(kAlignProperty, static_cast<int>(value));
    widget->installEventFilter(&AlignWatcher::Instance());
    if (QWidget* parent = widget->parentWidget())
        parent->installEventFilter(&AlignWatcher::Instance());
    ArrangeAlignedChildren(widget->parentWidget());
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
}

TShiftState ShiftStateOf(const QMouseEvent* event)
{
    TShiftState shift = 0;
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ShiftModifier) shift |= Shift::ssShift;
    if (keys & Qt::AltModifier) shift |= Shift::ssAlt;
    if (keys & Qt::ControlModifier) shift |= Shift::ssCtrl;
    // buttons() holds what is still down, so a release event lacks the button just released.
    const Qt::MouseButtons held = event->buttons();
    if (held & Qt::LeftButton) shift |= Shift::ssLeft;
    if (held & Qt::RightButton) shift |= Shift::ssRight;
    if (held & Qt::MiddleButton) shift |= Shift::ssMiddle;
    return shift;
}
