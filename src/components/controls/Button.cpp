#include "components/controls/Button.h"

TButton::TButton(QWidget* parent) : QPushButton(parent), TControl(this)
{
    setFocusPolicy(Qt::StrongFocus);
    // Enter presses the focused button in any window, not only in Qt's own dialogs.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] { RaiseEvent(OnClick, this); });
}
