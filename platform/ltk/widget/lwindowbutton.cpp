#include "lwindowbutton.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPainter>

LWindowButton::LWindowButton(const QString& glyph, QWidget* parent) : QAbstractButton(parent), m_glyph(glyph)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

void LWindowButton::setGlyph(const QString& glyph)
{
    m_glyph = glyph;
    update();
}

QSize LWindowButton::sizeHint() const
{
    const int side = LStyleHelper::titlebarHeight() - 10;
    return QSize(side, side);
}

bool LWindowButton::isHovered() const
{
    // The widget's own under-mouse mark outlives a popup that took the
    // pointer, or a minimise that hid the window under it: the pointer itself
    // decides, and an open popup has it.
    return isEnabled() && underMouse() && !QApplication::activePopupWidget() &&
           rect().contains(mapFromGlobal(QCursor::pos()));
}

void LWindowButton::resetPointerState()
{
    if (isDown()) {
        setDown(false);
    }
    // The widget's own mark would keep the hover look until the pointer came
    // and went once more; the toolkit sets it again when the pointer enters.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        setAttribute(Qt::WA_UnderMouse, false);
    }
    update();
}

bool LWindowButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        // No release reaches the button once the pointer went elsewhere.
        resetPointerState();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void LWindowButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool closing = m_glyph == QLatin1String("window_close");
    const bool hover = isHovered();
    const bool pressed = isDown();
    QColor glyphColor = palette().color(QPalette::ButtonText);
    if (hover || pressed) {
        QColor fill;
        if (closing) {
            fill = pressed ? QColor(0xc9, 0x35, 0x3b) : QColor(0xe5, 0x48, 0x4d);
            glyphColor = Qt::white;
        } else {
            fill = LGuiApplicationHelper::instance()->applicationPalette().color(
                QPalette::Active, pressed ? LPalette::ObviousBackground : LPalette::ItemBackground);
            if (!pressed) {
                fill.setAlpha(qMin(255, fill.alpha() * 2 + 6));
            }
        }
        LStyleHelper::fillRoundedRect(&painter, QRectF(rect()).adjusted(1, 1, -1, -1),
                                      LStyleHelper::frameRadius(), fill);
    }
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    const int side = LGuiApplicationHelper::instance()->isCompactMode() ? 14 : 16;
    const QPixmap pixmap = LStyleHelper::glyph(m_glyph, QSize(side, side), glyphColor, this);
    painter.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), pixmap);
}
