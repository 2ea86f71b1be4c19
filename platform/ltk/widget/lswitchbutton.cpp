/*
 * An animated on/off switch. Each toggle starts a 140 ms animation, and its values become
 * m_position. paintEvent reads m_position to place the knob and to blend the track between the off
 * and on colours. While the widget is hidden, animateTo jumps straight to the end value, so a
 * switch set before it is shown appears already settled. Its preferred size follows the compact
 * mode and is asked for again when that mode changes.
 */
#include "lswitchbutton.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

LSwitchButton::LSwitchButton(QWidget* parent)
    : QAbstractButton(parent), m_animation(new QVariantAnimation(this))
{
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setDuration(140);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the knob position, from 0 to 1, and repaints; only paintEvent
    // turns it into pixels.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toReal();
        update();
    });
    // toggled fires for user clicks and for setChecked alike, so checkedChanged is sent for both
    // and the knob always follows the state.
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) {
        animateTo(checked);
        emit checkedChanged(checked);
    });
    // Only the geometry is invalidated here: sizeHint reads the mode anew when the layout asks for
    // it.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            [this]() { updateGeometry(); });
}

QSize LSwitchButton::sizeHint() const
{
    return LGuiApplicationHelper::instance()->isCompactMode() ? QSize(40, 20) : QSize(50, 26);
}

void LSwitchButton::animateTo(bool checked)
{
    // Stopping first lets a toggle during a running animation restart from the current position;
    // e.g. reversing at 0.4 runs from 0.4 back to 0.
    m_animation->stop();
    // No frames would be seen while hidden, so the position snaps to its end value.
    if (!isVisible()) {
        m_position = checked ? 1 : 0;
        update();
        return;
    }
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(checked ? 1.0 : 0.0);
    m_animation->start();
}

bool LSwitchButton::event(QEvent* event)
{
    // Together with WA_Hover, these repaints make the hover tint in paintEvent appear and vanish
    // as the pointer crosses the switch.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QAbstractButton::event(event);
}

void LSwitchButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    // The track is at most the hint size and is centred, so a larger widget keeps the switch's
    // proportions; e.g. a 60x30 widget in normal mode draws a 50x26 track at (5, 2).
    QRectF track(0, 0, qMin(width(), hint.width()), qMin(height(), hint.height()));
    track.moveCenter(QRectF(rect()).center());
    const qreal radius = track.height() / 2;

    const bool dark = LStyleHelper::isDark(palette());
    QColor off = dark ? QColor(255, 255, 255, 45) : QColor(0, 0, 0, 38);
    QColor on = palette().color(QPalette::Active, QPalette::Highlight);
    if (isEnabled() && underMouse()) {
        off.setAlpha(off.alpha() + 15);
        on = LGuiApplicationHelper::adjustColor(on, 0, 0, 5, 0, 0, 0, 0);
    }
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    // The track blends from the off to the on colour as the knob travels.
    const QColor offOpaque = LStyleHelper::blend(palette().color(QPalette::Window), off);
    // Each channel is interpolated linearly by m_position; e.g. an off red of 0.8 and an on red of
    // 0.2 give 0.5 at position 0.5.
    QColor fill;
    fill.setRgbF(offOpaque.redF() + (on.redF() - offOpaque.redF()) * m_position,
                 offOpaque.greenF() + (on.greenF() - offOpaque.greenF()) * m_position,
                 offOpaque.blueF() + (on.blueF() - offOpaque.blueF()) * m_position);
    LStyleHelper::fillRoundedRect(&painter, track, radius, fill);

    // The knob diameter is the track height minus 2.5 px on each side; in normal mode that is 21,
    // and x runs from left+2.5 at position 0 to left+26.5 at position 1, leaving 2.5 px at the
    // right.
    const qreal inset = 2.5;
    const qreal knob = track.height() - 2 * inset;
    const qreal x = track.left() + inset + (track.width() - 2 * inset - knob) * m_position;
    const QRectF knobRect(x, track.top() + inset, knob, knob);
    painter.setPen(Qt::NoPen);
    // A translucent copy shifted 0.8 px down is drawn first, as a shadow under the white knob.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knobRect.translated(0, 0.8));
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
}
