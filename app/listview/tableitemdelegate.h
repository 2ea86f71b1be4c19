#pragma once

#include <QStyledItemDelegate>

class QPainterPath;
class QStandardItemModel;

// Paints the cells of the detail view: zebra rows whose first and last cells
// have rounded ends, a whole-row hover, a small icon and elided texts.
class TableItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // parent is the detail view (a QTableView over a proxy of the page's item model).
    explicit TableItemDelegate(QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The shape a fill of a cell takes in its column: rounded outer ends on
    // the first and last column, a plain rectangle elsewhere.
    static QPainterPath cellShape(const QRect& rect, int column, int lastColumn);

private:
    QStandardItemModel* model;
};
