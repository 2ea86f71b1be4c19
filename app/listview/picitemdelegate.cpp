/*
 * Paints each file of the icon view as a card whose parts all come from cardGeometry, which reads
 * the static cell edge nItemWH and margin nrectContentWH, so the list page must set both before
 * the view paints. paint reads the file record stored on the index, the thumbnail from column 0 of
 * the source row through sourceRowIcon, and its colours from the application and widget palettes.
 */
#include "picitemdelegate.h"

#include "delegatemodel.h"
#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"

#include <lapplicationhelper.h>
#include <lguiapplicationhelper.h>
#include <lstyleoptionbutton.h>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QWidget>

#include <cmath>

int PicItemDelegate::nItemWH = 1;
int PicItemDelegate::nrectContentWH = 20;

namespace {
constexpr qreal kCardRadius = 18;
constexpr int kCardOffset = 10;
constexpr int kCheckSide = 20;
constexpr int kCheckInset = 5;
constexpr int kNameHeight = 35;

QColor lighter(const QColor& colour)
{
    return LGuiApplicationHelper::adjustColor(colour, 0, 0, 5, 0, 0, 0, 0);
}

bool isDark(const QColor& colour)
{
    return LGuiApplicationHelper::toColorType(colour) == LGuiApplicationHelper::DarkType;
}
} // namespace

// The source item model is looked up once, from the model the view holds at this moment.
PicItemDelegate::PicItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent), parentCtrl(parent), model(sourceItemModel(parent))
{
}

// Every cell is nItemWH square, whatever the row.
QSize PicItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(nItemWH, nItemWH);
}

PicItemDelegate::CardGeometry PicItemDelegate::cardGeometry(const QRect& cell)
{
    CardGeometry geometry;
    // r stops one pixel short of the cell's right and bottom edges, and every part below is
    // measured from it.
    const QRectF r(cell.x(), cell.y(), cell.width() - 1, cell.height() - 1);
    // With a 160-pixel cell at (0,0) and nrectContentWH of 20, the card runs from (10,10) to
    // (149,149), a 10-pixel margin on all four sides.
    geometry.card = QRectF(r.x() + kCardOffset, r.y() + kCardOffset, r.width() - nrectContentWH,
                           r.height() - nrectContentWH);
    // For nItemWH 160, side is trunc(74.77) = 74, so the picture sits at x + 43 and y +
    // trunc(29.11) = y + 29.
    const int side = int(std::trunc(nItemWH / 2.14));
    geometry.picture = QRect(int(std::trunc(r.left() + (nItemWH - side) / 2)),
                             int(std::trunc(r.top() + (nItemWH / 1.21 - side) / 2)), side, side);
    geometry.check = QRect(cell.x() + cell.width() - kCheckInset - kCheckSide, cell.y() + kCheckInset,
                           kCheckSide, kCheckSide);
    // For nItemWH 160 the name may take 124 pixels, and its top is r.bottom() - 40.
    geometry.nameLimit = int(std::trunc(nItemWH / 1.29));
    geometry.nameTop = std::trunc(r.bottom() - nItemWH * 40.0 / 160.0);
    return geometry;
}

void PicItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    if (!index.isValid()) {
        return;
    }
    // A row without this record reads as an empty path and is skipped.
    const PicListItemData data = index.data(Qt::UserRole + 1).value<PicListItemData>();
    // A file removed behind the list's back is not drawn until its row goes.
    if (data.picPath.isEmpty() || !QFileInfo::exists(data.picPath)) {
        return;
    }
    painter->save();

    const CardGeometry geometry = cardGeometry(option.rect);
    // option.widget can be null; the view is then used only if the parent is a widget.
    const QWidget* widget = option.widget != nullptr ? option.widget : qobject_cast<QWidget*>(parentCtrl);
    const QColor background =
        LApplicationHelper::instance()->palette(widget).color(QPalette::Active, LPalette::ItemBackground);
    QColor base = background;
    if (widget != nullptr) {
        base = widget->palette().color(QPalette::Base);
        if (isDark(base)) {
            base = lighter(base);
        }
    }
    QColor fill = base;
    // Selection wins over hover; on a dark base, hover lightens a colour that was already
    // lightened once.
    if (option.state & QStyle::State_Selected) {
        fill = LGuiApplicationHelper::adjustColor(background, 0, 0, 0, 0, 0, 0, 30);
    } else if (option.state & QStyle::State_MouseOver) {
        fill = isDark(base) ? lighter(base) : background.lighter(150);
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(geometry.card, kCardRadius, kCardRadius);

    QStyle* style = QApplication::style();
    if (option.state & QStyle::State_Selected) {
        LStyleOptionButton check;
        check.state = QStyle::State_On | QStyle::State_Enabled;
        check.rect = geometry.check;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

    const QPixmap picture =
        sourceRowIcon(model, index).pixmap(geometry.picture.size(), QIcon::Normal, QIcon::Off);
    style->drawItemPixmap(painter, geometry.picture, Qt::AlignCenter, picture);

    const QString name = GlobalHelper::setShowString(data.picName, geometry.nameLimit);
    const qreal limit = nItemWH / 1.29;
    int width = painter->fontMetrics().horizontalAdvance(name);
    // An over-long name is given the full limit, so for a 160-pixel cell its box starts 18 pixels
    // in.
    if (width >= limit) {
        width = geometry.nameLimit;
    }
    const QRectF nameBox(std::trunc(option.rect.x() + (nItemWH - width) / 2), geometry.nameTop, limit,
                         kNameHeight);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(nameBox, Qt::TextWordWrap, name);

    painter->restore();
}
