#include "optioncolumn.h"

#include <llabel.h>

#include <QBoxLayout>
#include <QComboBox>
#include <QString>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace optioncolumn {

namespace {

const char* const kLabelledRow = "paginorLabelledRow";
constexpr int kLabelWidth = 80;
constexpr int kMinControlWidth = 96;
constexpr int kControlWidth = 140;
constexpr int kStackedMargin = 4;
constexpr int kStackedSpacing = 2;
constexpr int kInnerWidth = kRowWidth - 2 * kRowMargin;
// The widest a label may be beside a control, so that the boxes keep room for
// values such as "Enhanced color"; a longer label (an option's own name from
// the scanner, such as "read-return-value") is shortened and named whole in
// its tool tip.
constexpr int kMaxLabelWidth = 90;

LLabel* labelOf(const QWidget* row)
{
    QLayoutItem* item = row->layout() ? row->layout()->itemAt(0) : nullptr;
    return item ? qobject_cast<LLabel*>(item->widget()) : nullptr;
}

QWidget* controlOf(const QWidget* row)
{
    QLayoutItem* item = row->layout() ? row->layout()->itemAt(1) : nullptr;
    return item ? item->widget() : nullptr;
}

// The width at which a box shows its longest entry whole: the entry's text
// and what the style draws around the text field.
int widthForEntries(const QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.rect = QRect(0, 0, kControlWidth, box->sizeHint().height());
    const QRect field =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    int text = 0;
    for (int i = 0; i < box->count(); ++i) {
        text = std::max(text, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    }
    return text + option.rect.width() - field.width();
}

} // namespace

QWidget* makeRow(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setProperty(kLabelledRow, true);
    auto* layout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
    layout->setSpacing(kRowSpacing);
    auto* text = new LLabel(label, row);
    text->setElideMode(Qt::ElideRight);
    text->setToolTip(label);
    layout->addWidget(text);
    if (control) {
        control->setParent(row);
        control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(control, 1);
    } else {
        layout->addStretch();
    }
    row->setFixedWidth(kRowWidth);
    row->setFixedHeight(rowHeight(row, false));
    return row;
}

void align(QWidget* column)
{
    QList<QWidget*> rows;
    for (QWidget* row : column->findChildren<QWidget*>()) {
        if (row->property(kLabelledRow).toBool() && labelOf(row)) {
            rows.append(row);
        }
    }
    int widest = kLabelWidth;
    for (const QWidget* row : qAsConst(rows)) {
        // Measured with the style and font they are shown in.
        labelOf(row)->ensurePolished();
        if (QWidget* control = controlOf(row)) {
            control->ensurePolished();
        }
        widest = std::max(widest, labelOf(row)->sizeHint().width());
    }
    const int labelWidth = std::min(widest, kMaxLabelWidth);
    const int beside = kInnerWidth - labelWidth - kRowSpacing;
    for (QWidget* row : qAsConst(rows)) {
        auto* layout = static_cast<QBoxLayout*>(row->layout());
        LLabel* label = labelOf(row);
        QWidget* control = controlOf(row);
        const auto* box = qobject_cast<const QComboBox*>(control);
        const int needed = box ? widthForEntries(box) : 0;
        if (needed > beside) {
            layout->setDirection(QBoxLayout::TopToBottom);
            layout->setContentsMargins(kRowMargin, kStackedMargin, kRowMargin, kStackedMargin);
            layout->setSpacing(kStackedSpacing);
            label->setFixedWidth(kInnerWidth);
            control->setFixedWidth(kInnerWidth);
        } else {
            layout->setDirection(QBoxLayout::LeftToRight);
            layout->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
            layout->setSpacing(kRowSpacing);
            label->setFixedWidth(labelWidth);
            if (control) {
                control->setMinimumWidth(std::max(kMinControlWidth, needed));
                control->setMaximumWidth(box ? std::max(kControlWidth, needed) : QWIDGETSIZE_MAX);
            }
        }
        // A row grows where its control needs more; its size mode's height is
        // the page's to give.
        row->setFixedHeight(std::max(row->height(), layout->minimumSize().height()));
    }
}

int rowHeight(const QWidget* row, bool compact)
{
    const int mode = compact ? kCompactRowHeight : kRowHeight;
    if (!row->property(kLabelledRow).toBool() || !row->layout()) {
        return mode;
    }
    return std::max(mode, row->layout()->minimumSize().height());
}

} // namespace optioncolumn
