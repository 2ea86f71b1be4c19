/*
 * A fixed-size busy indicator: a timer turns an angle, and every frame repaints a faint full ring
 * with a rounded accent arc on top.
 */
#include "lspinner.h"

#include <lguiapplicationhelper.h>

#include <QPainter>
#include <QTimer>

namespace {
// A frame interval of 33 ms gives about 30 frames a second; at 12° a frame, one full turn takes 30
// frames, close to one second.
const int kFrameInterval = 33;
const int kDegreesPerFrame = 12;
} // namespace

LSpinner::LSpinner(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kFrameInterval);
    connect(m_timer, &QTimer::timeout, this, &LSpinner::advance);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool LSpinner::isPlaying() const
{
    return m_timer->isActive();
}

QSize LSpinner::sizeHint() const
{
    return QSize(32, 32);
}

void LSpinner::start()
{
    m_timer->start();
}

void LSpinner::stop()
{
    m_timer->stop();
    // Stopping only halts the timer; the repaint draws the arc once more at the angle it had
    // reached.
    update();
}

void LSpinner::advance()
{
    // Taking the angle modulo 360 keeps it between 0 and 359.
    m_angle = (m_angle + kDegreesPerFrame) % 360;
    update();
}

void LSpinner::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const qreal pen = qMax(1.5, side / 10.0);
    // The ring is inset by one pen width in total, half on each side, so the stroke is not clipped
    // at the widget's edge.
    QRectF ring(0, 0, side - pen, side - pen);
    ring.moveCenter(QRectF(rect()).center());

    const LPalette palette = LGuiApplicationHelper::instance()->applicationPalette();
    painter.setPen(QPen(palette.color(QPalette::Active, LPalette::ObviousBackground), pen));
    painter.drawEllipse(ring);

    QColor accent = this->palette().color(QPalette::Active, QPalette::Highlight);
    if (!isEnabled()) {
        accent.setAlphaF(0.45);
    }
    // The arc's length breathes a little as it turns, which reads as motion
    // even in a still image.
    const int span = 70 + (m_angle % 180) / 2;
    painter.setPen(QPen(accent, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock. Starting
    // at 90 − angle begins the arc at twelve o'clock and turns it clockwise, and the negative span
    // also draws clockwise. The span runs from 70° up to 159° as the angle goes through each half
    // turn.
    painter.drawArc(ring, (90 - m_angle) * 16, -span * 16);
}
