/*
 * Paints each table cell in two layers: first a background shaped by cellShape, then the content.
 * For the background, odd rows get a faint fill, a selected cell gets the highlight, and a hovered
 * row gets a stronger fill across all its columns. For the content, column 0 shows the row's icon
 * from the source model with middle-elided text, and the other columns show dimmed elided text.
 * cellShape is static and uses only geometry, so the zebra, selection and hover fills share one
 * shape. paint saves the painter first and restores it last, because it changes opacity, pen and
 * render hints.
 */
#include "tableitemdelegate.h"

#include "delegatemodel.h"

#include <lapplicationhelper.h>
#include <lguiapplicationhelper.h>
#include <ltextelide.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyle>

namespace {
constexpr qreal kRadius = 8;
constexpr int kEndInset = 10;
constexpr int kIconSide = 24;
constexpr int kIconLeft = 6;
constexpr int kTextLeft = 46;
constexpr int kIconSlot = 40;
constexpr qreal kSecondaryOpacity = 0.6;
} // namespace

TableItemDelegate::TableItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), model(sourceItemModel(parent))
{
    blockSignals(true);
}

// WindingFill makes the rounded rectangle and the plain half-rectangle add up to one area.
// Example: column 0 of a cell spanning x 0..100 is inset to x 10..100 (width 90), and the rounded
// rect rounds all four corners. The rect from x 55 with width 45 then squares off the right side,
// so only the left end stays round. The last column mirrors this with its left half, and middle
// columns stay square so neighbouring cells join.
QPainterPath TableItemDelegate::cellShape(const QRect& rect, int column, int lastColumn)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (column == 0) {
        const QRect r = rect.adjusted(kEndInset, 0, 0, 0);
        path.addRoundedRect(r, kRadius, kRadius);
        path.addRect(QRect(r.x() + r.width() / 2, r.y(), r.width() - r.width() / 2, r.height()));
    } else if (column == lastColumn) {
        const QRect r = rect.adjusted(0, 0, -kEndInset, 0);
        path.addRoundedRect(r, kRadius, kRadius);
        path.addRect(QRect(r.x(), r.y(), r.width() / 2, r.height()));
    } else {
        path.addRect(rect);
    }
    return path;
}

void TableItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (!index.isValid()) {
        return;
    }
    painter->save();
    painter->setOpacity(1.0);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);

    const int column = index.column();
    // With a single column, column 0 is also lastColumn, but cellShape tests the column-0 branch
    // first, so only the left end is rounded.
    const int lastColumn = index.model()->columnCount(index.parent()) - 1;
    const QColor item = LApplicationHelper::instance()
                            ->palette(option.widget)
                            .color(QPalette::Active, LPalette::ItemBackground);
    const QColor baseFill = LGuiApplicationHelper::adjustColor(item, 0, 0, 0, 0, 0, 0, 5);
    const QColor hoverFill = LGuiApplicationHelper::adjustColor(item, 0, 0, 0, 0, 0, 0, 10);
    // A cell counts as selected only when the view also draws the selection behind the decoration.
    const bool selected = (option.state & QStyle::State_Selected) && option.showDecorationSelected;

    painter->setPen(Qt::NoPen);
    // On its own viewport the view has already filled the row with square
    // bars (its alternate rows, its selection); the cell gets the view's
    // background back first, so that the rounded ends show as drawn here.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        view && painter->device() == view->viewport()) {
        const QWidget* viewport = view->viewport();
        painter->fillRect(option.rect, viewport->palette().brush(viewport->backgroundRole()));
    }
    painter->fillPath(cellShape(option.rect, column, lastColumn),
                      index.row() % 2 == 1 ? QBrush(baseFill) : QBrush(Qt::transparent));
    if (selected) {
        painter->fillPath(cellShape(option.rect, column, lastColumn), option.palette.highlight());
    } else if (option.state & QStyle::State_MouseOver) {
        // The whole row lights up, not only the cell under the mouse.
        if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget)) {
            for (int c = 0; c <= lastColumn; ++c) {
                const QRect cell = view->visualRect(index.sibling(index.row(), c));
                painter->fillPath(cellShape(cell, c, lastColumn), hoverFill);
            }
        } else {
            painter->fillPath(cellShape(option.rect, column, lastColumn), hoverFill);
        }
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QStyle* style = QApplication::style();
    const QPalette palette = QApplication::palette();
    if (column == 0) {
        const QRect r = option.rect.adjusted(kEndInset, 0, 0, 0);
        // w40 is the width left after the icon slot. For an r 200 wide it is 160, so the icon rect
        // runs from 6 to 40 inside r and the 24-pixel icon is centred in those 34 pixels. The text
        // starts at 46 and is elided to 154.
        const int w40 = r.width() - kIconSlot;
        const QPixmap icon =
            sourceRowIcon(model, index).pixmap(QSize(kIconSide, kIconSide), QIcon::Normal, QIcon::Off);
        style->drawItemPixmap(painter, r.adjusted(kIconLeft, 0, -w40, 0), Qt::AlignCenter, icon);
        const QString text = LTextElide::elidedText(opt.font, opt.text, Qt::ElideMiddle, r.width() - kTextLeft);
        style->drawItemText(painter, r.adjusted(kTextLeft, 0, 0, 0), int(opt.displayAlignment), palette, true,
                            text, selected ? QPalette::HighlightedText : QPalette::WindowText);
    } else {
        const QRect r = column == lastColumn ? option.rect.adjusted(0, 0, -kEndInset, 0) : option.rect;
        const QString text = LTextElide::elidedText(opt.font, opt.text, Qt::ElideMiddle, r.width());
        if (!selected) {
            // Columns after the first are drawn at 0.6 opacity as secondary text; the restore() at
            // the end resets it before the next cell.
            painter->setOpacity(kSecondaryOpacity);
        }
        style->drawItemText(painter, r.adjusted(kEndInset, 0, 0, 0), int(opt.displayAlignment), palette, true,
                            text, selected ? QPalette::HighlightedText : QPalette::WindowText);
    }
    painter->restore();
}
