/*
 * Draws the frame as an antialiased rounded panel when rounding is on, and otherwise leaves all
 * painting to QFrame.
 */
#include "lframe.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QPainter>

LFrame::LFrame(QWidget* parent, Qt::WindowFlags flags) : QFrame(parent, flags) {}

void LFrame::setFrameRounded(bool rounded)
{
    if (rounded == m_rounded) {
        return;
    }
    m_rounded = rounded;
    update();
}

void LFrame::paintEvent(QPaintEvent* event)
{
    if (!m_rounded) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = LStyleHelper::frameRadius();
    // The half-pixel inset centres the one-pixel border on pixel centres, so it stays crisp and
    // wholly inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(palette().color(backgroundRole()));
    // Only NoFrame versus any other shape matters here; the shadow and line width are not used.
    if (frameShape() != QFrame::NoFrame) {
        painter.setPen(LGuiApplicationHelper::instance()->applicationPalette().color(QPalette::Active,
                                                                                     LPalette::FrameBorder));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawRoundedRect(r, radius, radius);
}
