/*
 * QWidget subclass that paints itself through the style's PE_Widget primitive, with an option
 * initialised from the widget.
 */
#include "lwidget.h"

#include <QPainter>
#include <QStyleOption>

LWidget::LWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void LWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
