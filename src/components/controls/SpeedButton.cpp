/*
 * Passes the tool button's clicks and pointer moves to the assigned handlers, and shows either a
 * glyph or a caption.
 */
#include "components/controls/SpeedButton.h"

#include <QIcon>
#include <QMouseEvent>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, moves would arrive only while a button is held, and OnMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TSpeedButton::Click()
{
    RaiseEvent(OnClick, this);
}

void TSpeedButton::SetFlat(bool flat)
{
    setAutoRaise(flat);
}

void TSpeedButton::SetGlyph(const QPixmap& glyph, int numGlyphs)
{
    // A strip 32 pixels wide with two images gives 16 each; a count below 1 is taken as 1.
    const int width = glyph.width() / std::max(numGlyphs, 1);
    QIcon icon;
    icon.addPixmap(glyph.copy(0, 0, width, glyph.height()), QIcon::Normal);
    if (numGlyphs > 1)
        icon.addPixmap(glyph.copy(width, 0, width, glyph.height()), QIcon::Disabled);
    setIcon(icon);
    setIconSize(QSize(width, glyph.height()));
}

void TSpeedButton::SetCaption(const QString& caption)
{
    setText(caption);
    // A glyph set earlier stays set but is no longer drawn.
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void TSpeedButton::SetFontColor(TColor color)
{
    SetTextColor(this, color);
}

void TSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    QToolButton::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    RaiseEvent(OnMouseMove, this, ShiftStateOf(event), at.x(), at.y());
}
