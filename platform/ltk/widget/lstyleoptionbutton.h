#pragma once

#include <QStyleOptionButton>

// Style option for the toolkit's round check of selectable items: drawn with
// QStyle::PE_IndicatorItemViewItemCheck, State_On shows the check.
class LStyleOptionButton : public QStyleOptionButton
{
public:
    LStyleOptionButton() = default;
};
