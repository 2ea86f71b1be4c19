#pragma once

#include <QList>
#include <QWidget>

class LButtonBoxButton;
class QAbstractButton;
class QBoxLayout;
class QButtonGroup;

// A row (or column) of LButtonBoxButtons on one rounded plate: a segmented
// control. With checkable buttons it is an exclusive group, like tabs.
class LButtonBox : public QWidget
{
    Q_OBJECT
public:
    explicit LButtonBox(QWidget* parent = nullptr);

    // Replaces the buttons; the box takes them over as children. Their ids are
    // their positions in the list.
    void setButtonList(const QList<LButtonBoxButton*>& list, bool checkable);
    QList<QAbstractButton*> buttonList() const;

    QAbstractButton* checkedButton() const;
    int checkedId() const;
    QAbstractButton* button(int id) const;
    void setId(QAbstractButton* button, int id);
    int id(QAbstractButton* button) const;

    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

signals:
    void buttonClicked(QAbstractButton* button);
    void buttonPressed(QAbstractButton* button);
    void buttonReleased(QAbstractButton* button);
    void buttonToggled(QAbstractButton* button, bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_layout;
    QButtonGroup* m_group;
    Qt::Orientation m_orientation = Qt::Horizontal;
};
