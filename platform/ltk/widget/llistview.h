#pragma once

#include <QListView>

// The toolkit's list view: frameless, drawn on the base colour, scrolled by
// pixels so that large icon cells move smoothly.
class LListView : public QListView
{
    Q_OBJECT
public:
    explicit LListView(QWidget* parent = nullptr);
};
