/*
 * Lays out a segmented control. Each button given to setButtonList goes into a box layout, which
 * places it edge to edge with the others, and into an exclusive QButtonGroup, which tracks the
 * checked button and holds the ids. The group's click, press, release and toggle signals are
 * re-emitted unchanged. The id accessors forward to the group, so ids changed with setId are what
 * checkedId and button return. paintEvent draws one rounded plate in the Button colour behind all
 * segments.
 */
#include "lbuttonbox.h"

#include "lbuttonboxbutton.h"
#include "lstylehelper.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>

LButtonBox::LButtonBox(QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      m_group(new QButtonGroup(this))
{
    // Zero margins and spacing make the segments touch, so the single plate painted behind them
    // reads as one control.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_group->setExclusive(true);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &LButtonBox::buttonClicked);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonPressed), this,
            &LButtonBox::buttonPressed);
    connect(m_group, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonReleased), this,
            &LButtonBox::buttonReleased);
    connect(m_group, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            &LButtonBox::buttonToggled);
}

void LButtonBox::setButtonList(const QList<LButtonBoxButton*>& list, bool checkable)
{
    // Old buttons leave both the group and the layout before the new list is added, so ids restart
    // at 0 for every new list.
    for (QAbstractButton* old : m_group->buttons()) {
        m_group->removeButton(old);
        m_layout->removeWidget(old);
    }
    int id = 0;
    for (LButtonBoxButton* button : list) {
        // Null entries are skipped without using up an id: for [a, nullptr, b] the ids are 0 and
        // 1.
        if (!button) {
            continue;
        }
        button->setCheckable(checkable);
        m_layout->addWidget(button);
        m_group->addButton(button, id++);
    }
    update();
}

QList<QAbstractButton*> LButtonBox::buttonList() const
{
    QList<QAbstractButton*> result;
    // Walks the layout rather than the group so the result is in on-screen order; layout items
    // that are not buttons are left out.
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto* button = qobject_cast<QAbstractButton*>(m_layout->itemAt(i)->widget())) {
            result.append(button);
        }
    }
    return result;
}

QAbstractButton* LButtonBox::checkedButton() const
{
    return m_group->checkedButton();
}

int LButtonBox::checkedId() const
{
    return m_group->checkedId();
}

QAbstractButton* LButtonBox::button(int id) const
{
    return m_group->button(id);
}

void LButtonBox::setId(QAbstractButton* button, int id)
{
    m_group->setId(button, id);
}

int LButtonBox::id(QAbstractButton* button) const
{
    return m_group->id(button);
}

void LButtonBox::setOrientation(Qt::Orientation orientation)
{
    m_orientation = orientation;
    // Horizontal boxes run left to right; vertical ones stack top to bottom.
    m_layout->setDirection(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void LButtonBox::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // Only the shared plate is drawn here; each LButtonBoxButton paints its own checked, hover or
    // pressed fill inside it.
    LStyleHelper::fillRoundedRect(&painter, QRectF(rect()), LStyleHelper::frameRadius(),
                                  palette().color(QPalette::Button));
}
