#pragma once

class QString;
class QWidget;

// The rows of the scan page's option column that pair a label with a
// control. All such rows of a column share one label width, the widest
// label's, so that every control starts at the same x; a box whose longest
// entry cannot show beside the labels goes under its label at the row's full
// width instead of being cut.
namespace optioncolumn {

constexpr int kRowWidth = 240;
constexpr int kRowHeight = 48;
constexpr int kCompactRowHeight = 38;
constexpr int kRowMargin = 8;
constexpr int kRowSpacing = 6;

// A row of the column's width holding label and control side by side; the
// row's height is the normal row height or what its control needs.
QWidget* makeRow(const QString& label, QWidget* control, QWidget* parent);

// Gives every labelled row under column the shared label width, stacks the
// rows whose box does not fit beside it, and sets each row's height anew.
void align(QWidget* column);

// The height a row takes in a size mode: the mode's row height, or more when
// the control of a labelled row needs more (a slider with its value above and
// ticks below, a box under its label).
int rowHeight(const QWidget* row, bool compact);

} // namespace optioncolumn
