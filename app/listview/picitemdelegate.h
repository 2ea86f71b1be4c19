#pragma once

#include <QRect>
#include <QRectF>
#include <QStyledItemDelegate>

class QStandardItemModel;

// Paints one file of the icon view as a rounded card with its thumbnail (or
// type icon), a check mark while selected, and its shortened name.
class PicItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // parent is the icon view; its model is a proxy over the page's item model.
    explicit PicItemDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Edge of one icon cell in pixels, written by the file list page from its size slider.
    static int nItemWH;
    // How much narrower and lower the card is than its cell (10 in the compact size mode).
    static int nrectContentWH;

    // The geometry of the card painted in a cell, for the current statics.
    struct CardGeometry
    {
        QRectF card;
        QRect picture;
        QRect check;
        int nameLimit = 0;
        qreal nameTop = 0;
    };
    static CardGeometry cardGeometry(const QRect& cell);

private:
    QObject* parentCtrl;
    QStandardItemModel* model;
};
