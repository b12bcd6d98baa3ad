#include "components/application/BusyCursor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Takes the busy cursor back once the painting it watches has been done; owned by the painted
// widget, so the cursor also goes back if that widget goes first.
class CursorBack final : public QObject {
public:
    explicit CursorBack(QWidget* painted) : QObject(painted) { painted->installEventFilter(this); }
    ~CursorBack() override { QApplication::restoreOverrideCursor(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Seen before the paint; the cursor goes back when the event loop next turns, after it.
        if (event->type() == QEvent::Paint)
            deleteLater();
        return false;
    }
};

// Where a scrolling widget paints its content.
QWidget* PaintedPart(QWidget* widget)
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        return area->viewport();
    return widget;
}

} // namespace

TBusyCursor::TBusyCursor(QWidget* widget) : shows(widget)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QWidget* painted = PaintedPart(shows);
    if (!painted->isVisible()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    new CursorBack(painted);
    painted->update();
}
