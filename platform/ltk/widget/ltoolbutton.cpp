/*
 * Tool button made auto-raising and icon-only when constructed.
 */
#include "ltoolbutton.h"

LToolButton::LToolButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}
