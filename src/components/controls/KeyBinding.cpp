#include "components/controls/KeyBinding.h"

#include <QShortcut>
#include <QWidget>

namespace {

// A bound key is a request at the window's one door: it waits its turn behind a wait, a dialog
// or earlier input, like the media controls.
void BindKey(QWidget* owner, Qt::ShortcutContext context, TObject* sender, const QKeySequence& key,
             TNotifyEvent handler)
{
    auto* shortcut = new QShortcut(key, owner);
    shortcut->setContext(context);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, owner,
                     [sender, handler = std::move(handler)] { RaiseEventFrom(TEventSource::Request, handler, sender); });
}

} // namespace

void BindWindowKey(QWidget* window, TObject* sender, const QKeySequence& key, TNotifyEvent handler)
{
    BindKey(window, Qt::WindowShortcut, sender, key, std::move(handler));
}

void BindControlKey(QWidget* control, TObject* sender, const QKeySequence& key, TNotifyEvent handler)
{
    BindKey(control, Qt::WidgetShortcut, sender, key, std::move(handler));
}
