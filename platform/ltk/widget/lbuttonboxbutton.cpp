/*
 * Paints one segment of a segmented control and reports its size. sizeHint adds up padding, icon,
 * text and the icon-text gap, and paintEvent uses the same constants to centre the content, so the
 * two must change together. Checked segments get an accent fill, and hovered or pressed ones a
 * hover or pressed tint of the Button colour. Disabled segments are drawn at reduced opacity.
 * Hover events are switched on, and each hover enter or leave schedules a repaint so the tint
 * follows the mouse.
 */
#include "lbuttonboxbutton.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>
#include <ltextelide.h>

#include <QEvent>
#include <QPainter>

namespace {
const int kIconTextSpacing = 6;
const int kHorizontalPadding = 14;
} // namespace

LButtonBoxButton::LButtonBoxButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Without this attribute no HoverEnter or HoverLeave events arrive, and event() would never
    // repaint on hover.
    setAttribute(Qt::WA_Hover);
    setIconSize(QSize(16, 16));
}

LButtonBoxButton::LButtonBoxButton(const QIcon& icon, const QString& text, QWidget* parent)
    : LButtonBoxButton(text, parent)
{
    setIcon(icon);
}

QSize LButtonBoxButton::sizeHint() const
{
    // Example: a 16-pixel icon and text 40 pixels wide give 28 + 16 + 40 + 6 = 90. The height is
    // at least controlHeight, and at least the icon height plus 8.
    int width = 2 * kHorizontalPadding;
    if (!icon().isNull()) {
        width += iconSize().width();
    }
    if (!text().isEmpty()) {
        width += fontMetrics().horizontalAdvance(text()) + (icon().isNull() ? 0 : kIconTextSpacing);
    }
    return QSize(width, qMax(LStyleHelper::controlHeight(), iconSize().height() + 8));
}

QSize LButtonBoxButton::minimumSizeHint() const
{
    // Returning the full hint keeps a layout from squeezing the segment below the room its icon
    // and text need.
    return sizeHint();
}

bool LButtonBoxButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        update();
    }
    return QPushButton::event(event);
}

void LButtonBoxButton::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = LStyleHelper::isDark(palette());
    // The fill is inset 2 pixels on every side, and its radius is 2 less than the plate's radius
    // but never under 2, so it sits evenly inside the box's rounded plate.
    const qreal radius = qMax(2, LStyleHelper::frameRadius() - 2);
    const QRectF segment = QRectF(rect()).adjusted(2, 2, -2, -2);
    QColor textColor = palette().color(QPalette::ButtonText);
    if (isChecked()) {
        QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
        if (isDown()) {
            // While a checked segment is held down, its accent colour is adjusted through
            // adjustColor to show the press.
            accent = LGuiApplicationHelper::adjustColor(accent, 0, 0, -8, 0, 0, 0, 0);
        }
        LStyleHelper::fillRoundedRect(&painter, segment, radius, accent);
        textColor = palette().color(QPalette::HighlightedText);
    } else if (isEnabled() && (isDown() || underMouse())) {
        const QColor plate = palette().color(QPalette::Button);
        LStyleHelper::fillRoundedRect(&painter, segment, radius,
                                      isDown() ? LStyleHelper::pressedColor(plate, dark)
                                               : LStyleHelper::hoverColor(plate, dark));
    }
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }

    const bool hasIcon = !icon().isNull();
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
    const int contentWidth =
        (hasIcon ? iconSize().width() : 0) + textWidth + (hasIcon && textWidth > 0 ? kIconTextSpacing : 0);
    // The content is centred but never starts less than 4 pixels from the left. For a width of 60
    // and content of 90: qMin(90, 52) = 52, so x = (60 − 52) / 2 = 4.
    int x = (width() - qMin(contentWidth, width() - 8)) / 2;
    if (hasIcon) {
        const QPixmap pixmap = icon().pixmap(iconSize(), isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                             isChecked() ? QIcon::On : QIcon::Off);
        // A high-DPI pixmap is larger in device pixels, so its logical size is used to centre it
        // in the icon slot.
        const QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        painter.drawPixmap(
            QPointF(x + (iconSize().width() - logical.width()) / 2, (height() - logical.height()) / 2),
            pixmap);
        x += iconSize().width() + kIconTextSpacing;
    }
    if (textWidth > 0) {
        painter.setPen(textColor);
        // Text gets the remaining width up to 4 pixels from the right edge and is elided to that
        // width, so a narrow segment ends in an ellipsis instead of clipping.
        const QRect textRect(x, 0, width() - x - 4, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         LTextElide::elidedText(font(), text(), Qt::ElideRight, textRect.width()));
    }
}
