#pragma once

#include <QIcon>
#include <QModelIndex>

class QObject;
class QStandardItemModel;

// The item model behind the proxy of the view a delegate paints for.
QStandardItemModel* sourceItemModel(QObject* view);
// The icon of column 0 of the source row an index of a view stands for;
// model is the item model behind the view's proxy, when there is one.
QIcon sourceRowIcon(const QStandardItemModel* model, const QModelIndex& index);
