#include "delegatemodel.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QIcon>
#include <QStandardItemModel>

QStandardItemModel* sourceItemModel(QObject* view)
{
    auto* itemView = qobject_cast<QAbstractItemView*>(view);
    if (itemView == nullptr) {
        return nullptr;
    }
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(itemView->model())) {
        return qobject_cast<QStandardItemModel*>(proxy->sourceModel());
    }
    return qobject_cast<QStandardItemModel*>(itemView->model());
}

QIcon sourceRowIcon(const QStandardItemModel* model, const QModelIndex& index)
{
    // The thumbnail sits on column 0 of the row behind the proxy, whatever
    // column is painted; a view without a proxy reads its own column 0.
    QModelIndex source = index;
    if (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model())) {
        source = proxy->mapToSource(index);
    }
    if (model != nullptr && source.model() == model) {
        const QStandardItem* item = model->item(source.row(), 0);
        return item != nullptr ? item->icon() : QIcon();
    }
    return qvariant_cast<QIcon>(source.sibling(source.row(), 0).data(Qt::DecorationRole));
}
