/*
 * Turns key presses into events: each binding is a QShortcut owned by its widget, whose activation
 * raises the handler with the Request source.
 */
#include "components/KeyBinding.h"

#include <QShortcut>
#include <QWidget>

void BindWindowKey(QWidget* window, TObject* sender, const QKeySequence& key, TNotifyEvent handler)
{
    auto* shortcut = new QShortcut(key, window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    // The raw sender pointer must stay valid until the window, and the shortcut with it, is
    // destroyed.
    QObject::connect(shortcut, &QShortcut::activated, window,
                     [sender, handler = std::move(handler)] { RaiseEventFrom(TEventSource::Request, handler, sender); });
}

void BindControlKey(QWidget* control, TObject* sender, const QKeySequence& key, TNotifyEvent handler)
{
    auto* shortcut = new QShortcut(key, control);
    // Fires only while the control itself has the focus, not a child of it.
    shortcut->setContext(Qt::WidgetShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, control,
                     [sender, handler = std::move(handler)] { RaiseEventFrom(TEventSource::Request, handler, sender); });
}
