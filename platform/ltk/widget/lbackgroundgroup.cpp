/*
 * Paints rounded plates behind the visible items of a widget's layout, so that a column or row of
 * items reads as one group. paintEvent collects the geometry of each shown widget and each
 * non-empty nested layout, then draws one plate per item. In a box layout only the first and last
 * plates get rounded outer corners; under any other layout every plate is fully rounded. The fill
 * is either the widget's own background role or the theme's ItemBackground colour.
 */
#include "lbackgroundgroup.h"

#include "lstylehelper.h"

#include <lguiapplicationhelper.h>

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

enum Corner
{
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 4,
    BottomRight = 8,
    AllCorners = 15
};

// Squares laid over the corners missing from corners are merged with the rounded rectangle by the
// winding fill and simplified(). Their side is capped at half the shorter edge: radius 8 on a
// 40x10 rect gives 5.
QPainterPath plate(const QRectF& r, qreal radius, int corners)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(r, radius, radius);
    // Square off the corners that lie inside the group.
    const qreal s = qMin(radius, qMin(r.width(), r.height()) / 2);
    if (!(corners & TopLeft)) {
        path.addRect(QRectF(r.left(), r.top(), s, s));
    }
    if (!(corners & TopRight)) {
        path.addRect(QRectF(r.right() - s, r.top(), s, s));
    }
    if (!(corners & BottomLeft)) {
        path.addRect(QRectF(r.left(), r.bottom() - s, s, s));
    }
    if (!(corners & BottomRight)) {
        path.addRect(QRectF(r.right() - s, r.bottom() - s, s, s));
    }
    return path.simplified();
}

} // namespace

LBackgroundGroup::LBackgroundGroup(QLayout* layout, QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    if (layout) {
        setLayout(layout);
    }
}

void LBackgroundGroup::setItemSpacing(int spacing)
{
    if (layout()) {
        layout()->setSpacing(spacing);
    }
}

int LBackgroundGroup::itemSpacing() const
{
    return layout() ? layout()->spacing() : 0;
}

void LBackgroundGroup::setItemMargins(const QMargins& margins)
{
    m_itemMargins = margins;
    update();
}

void LBackgroundGroup::setUseWidgetBackground(bool use)
{
    if (use == m_useWidgetBackground) {
        return;
    }
    m_useWidgetBackground = use;
    update();
}

void LBackgroundGroup::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QLayout* items = layout();
    if (!items) {
        return;
    }
    QList<QRect> plates;
    for (int i = 0; i < items->count(); ++i) {
        QLayoutItem* item = items->itemAt(i);
        // Hidden widgets get no plate, and nested layouts count only when they are not empty.
        if (QWidget* widget = item->widget()) {
            if (!widget->isHidden()) {
                plates.append(widget->geometry());
            }
        } else if (item->layout() && !item->isEmpty()) {
            plates.append(item->geometry());
        }
    }
    if (plates.isEmpty()) {
        return;
    }
    const QColor fill = m_useWidgetBackground ? palette().color(backgroundRole())
                                              : LGuiApplicationHelper::instance()->applicationPalette().color(
                                                    QPalette::Active, LPalette::ItemBackground);
    // A box running top to bottom or bottom to top joins its plates vertically, and any other
    // direction joins them side by side. A single plate is both first and last, so it keeps all
    // four corners.
    auto* box = qobject_cast<QBoxLayout*>(items);
    const bool vertical =
        box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
    const bool horizontal = box && !vertical;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = LStyleHelper::frameRadius();
    for (int i = 0; i < plates.size(); ++i) {
        int corners = AllCorners;
        const bool first = i == 0;
        const bool last = i == plates.size() - 1;
        if (vertical) {
            corners = (first ? (TopLeft | TopRight) : 0) | (last ? (BottomLeft | BottomRight) : 0);
        } else if (horizontal) {
            corners = (first ? (TopLeft | BottomLeft) : 0) | (last ? (TopRight | BottomRight) : 0);
        }
        // Item margins grow each plate beyond its item's geometry; negative margins shrink it.
        const QRectF r = QRectF(plates.at(i).marginsAdded(m_itemMargins));
        painter.drawPath(plate(r, radius, corners));
    }
}
