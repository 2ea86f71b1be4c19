#include "lfloatingwidget.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QPainter>

namespace {
// Room the shadow takes inside the widget's own rectangle.
const qreal kShadowRoom = 3;
} // namespace

LFloatingWidget::LFloatingWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void LFloatingWidget::setBlurBackgroundEnabled(bool enabled)
{
    if (enabled == m_blurBackground) {
        return;
    }
    m_blurBackground = enabled;
    update();
}

void LFloatingWidget::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void LFloatingWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    const LPalette toolkit = LGuiApplicationHelper::instance()->applicationPalette();
    const bool dark = LStyleHelper::isDark(palette());
    if (m_blurBackground) {
        // Without a compositor to blur what lies behind, a nearly opaque
        // plate keeps the text on it readable over any picture.
        QColor plate = dark ? QColor(0x3a, 0x3a, 0x3a) : QColor(Qt::white);
        plate.setAlpha(238);
        LStyleHelper::drawFloatingPanel(
            &painter, QRectF(rect()).adjusted(kShadowRoom, kShadowRoom - 1, -kShadowRoom, -kShadowRoom - 1),
            m_radius, plate, toolkit.color(QPalette::Active, LPalette::FrameBorder),
            toolkit.color(QPalette::Active, LPalette::FrameShadowBorder));
    } else {
        QColor plate = toolkit.color(QPalette::Active, LPalette::ItemBackground);
        plate.setAlpha(qMin(255, plate.alpha() * 2));
        LStyleHelper::fillRoundedRect(&painter, QRectF(rect()), m_radius, plate);
    }
}
