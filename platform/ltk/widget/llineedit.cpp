/*
 * A QLineEdit that always has a clear button and can draw a warning-coloured rounded ring over its
 * normal painting while the alert flag is set.
 */
#include "llineedit.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QPainter>

LLineEdit::LLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setClearButtonEnabled(true);
}

LLineEdit::LLineEdit(const QString& text, QWidget* parent) : LLineEdit(parent)
{
    setText(text);
}

void LLineEdit::setAlert(bool alert)
{
    if (alert == m_alert) {
        return;
    }
    m_alert = alert;
    update();
}

void LLineEdit::paintEvent(QPaintEvent* event)
{
    // The base panel is painted first so that the warning ring lies on top of it.
    QLineEdit::paintEvent(event);
    if (!m_alert) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colour comes from the toolkit palette's Active group, so the ring looks the same whether
    // or not the window is active.
    const QColor warning = LGuiApplicationHelper::instance()->applicationPalette().color(
        QPalette::Active, LPalette::TextWarning);
    painter.setPen(QPen(warning, 1.5));
    painter.setBrush(Qt::NoBrush);
    const qreal r = LStyleHelper::frameRadius();
    // Insetting by 0.75, half of the 1.5 px pen, keeps the whole stroke inside the widget, and
    // frameRadius() matches the corners of the style's field panel.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), r, r);
}
