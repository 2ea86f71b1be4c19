/*
 * A push button that paints itself: first a plate whose colour follows the pressed, hover and flat
 * states, then the icon pixmap centred on it. Hover events trigger repaints. A change of size mode
 * calls updateGeometry, because sizeHint follows the style helper's control height.
 */
#include "liconbutton.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QEvent>
#include <QPainter>

LIconButton::LIconButton(QWidget* parent) : QPushButton(parent)
{
    // Without this attribute Qt sends no HoverEnter or HoverLeave events, and event() would never
    // repaint on hover.
    setAttribute(Qt::WA_Hover);
    setIconSize(QSize(16, 16));
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            [this]() { updateGeometry(); });
}

LIconButton::LIconButton(const QIcon& icon, QWidget* parent) : LIconButton(parent)
{
    setIcon(icon);
}

void LIconButton::setEnabledCircle(bool circle)
{
    if (circle == m_circle) {
        return;
    }
    m_circle = circle;
    update();
}

QSize LIconButton::sizeHint() const
{
    const int side = LStyleHelper::controlHeight();
    // The button is a square with the control height as its side, but never less than the icon
    // plus 4 pixels on each side. For example, a 32-pixel icon needs at least 40×40.
    return QSize(side, side).expandedTo(iconSize() + QSize(8, 8));
}

QSize LIconButton::minimumSizeHint() const
{
    // With the default 16-pixel icon this is 20×20.
    return iconSize() + QSize(4, 4);
}

bool LIconButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QPushButton::event(event);
}

void LIconButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = LStyleHelper::isDark(palette());
    // A checked button draws like a pressed one, so a checkable button shows its state.
    const bool pressed = isDown() || isChecked();
    const bool hover = isEnabled() && underMouse();
    QColor fill = palette().color(QPalette::Button);
    // A flat button at rest gets a transparent fill, and the alpha check below then skips the
    // plate entirely.
    if (isFlat() && !pressed && !hover) {
        fill = Qt::transparent;
    } else if (pressed) {
        fill = LStyleHelper::pressedColor(fill, dark);
    } else if (hover) {
        fill = LStyleHelper::hoverColor(fill, dark);
    }
    const QRectF plate(rect());
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        if (m_circle) {
            // The diameter is the shorter side, centred, so a button that is not square still gets
            // a circle rather than an ellipse.
            const qreal side = qMin(plate.width(), plate.height());
            QRectF round(0, 0, side, side);
            round.moveCenter(plate.center());
            painter.drawEllipse(round);
        } else {
            const qreal radius = LStyleHelper::frameRadius();
            painter.drawRoundedRect(plate, radius, radius);
        }
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap pixmap = icon().pixmap(iconSize(), mode, isChecked() ? QIcon::On : QIcon::Off);
    if (pixmap.isNull()) {
        return;
    }
    // Centres the pixmap by its logical size. A 32×32 pixmap at ratio 2 covers 16×16.
    const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    QRectF target(QPointF(0, 0), logical);
    target.moveCenter(plate.center());
    painter.drawPixmap(target.topLeft(), pixmap);
}
