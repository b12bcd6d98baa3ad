#pragma once
// A push button that takes the keyboard focus. A click, Enter or Space while it has the focus,
// or Alt with the letter after "&" in its caption, raises OnClick.

#include "components/controls/Control.h"

#include <QPushButton>

class TButton : public QPushButton, public TControl {
public:
    explicit TButton(QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    TNotifyEvent OnClick;
};
