#pragma once

#include <QMargins>
#include <QWidget>

class QLayout;

// Groups the items of a layout on rounded backgrounds: each item of the
// layout gets a plate of its own, separated by the item spacing, and the outer
// corners of the group are rounded. With the widget background (the default)
// the plates are opaque in the group's background role (Base), which makes
// cards on a window; without it they are the theme's translucent item fill,
// which makes rows inside a card.
class LBackgroundGroup : public QWidget
{
    Q_OBJECT
public:
    explicit LBackgroundGroup(QLayout* layout = nullptr, QWidget* parent = nullptr);

    void setItemSpacing(int spacing);
    int itemSpacing() const;
    // Extra room each plate has around its item.
    void setItemMargins(const QMargins& margins);
    QMargins itemMargins() const { return m_itemMargins; }
    void setUseWidgetBackground(bool use);
    bool useWidgetBackground() const { return m_useWidgetBackground; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_useWidgetBackground = true;
    QMargins m_itemMargins;
};
