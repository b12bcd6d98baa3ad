#pragma once
// Keys of a window that run a handler whichever of its controls has the focus. A bound key
// takes the focus from no control, and keys that no binding names reach the focused control
// as before.

#include "components/application/Events.h"

#include <QKeySequence>

class QWidget;

// Binds the key to the handler while the window (or one of its children) has the focus; the
// handler goes through the event guard, and the window is its sender.
void BindWindowKey(QWidget* window, TObject* sender, const QKeySequence& key, TNotifyEvent handler);

// Binds the key to the handler while the control itself has the focus, ahead of the control's
// own use of that key; the handler goes through the event guard, and the control is its sender.
void BindControlKey(QWidget* control, TObject* sender, const QKeySequence& key, TNotifyEvent handler);
