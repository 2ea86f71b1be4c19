/*
 * Keeps the toolkit's colour types in a brush table with one row per colour group (Active,
 * Inactive, Disabled) beside QPalette's own roles. slot flattens a group and a type into one
 * index, which the accessors split back into a row and a column.
 */
#include "lpalette.h"

namespace {

int groupIndex(QPalette::ColorGroup group)
{
    switch (group) {
    case QPalette::Inactive:
        return 1;
    case QPalette::Disabled:
        return 2;
    default:
        return 0;
    }
}

} // namespace

LPalette::LPalette(const QPalette& palette) : QPalette(palette) {}

int LPalette::slot(ColorGroup group, ColorType type)
{
    // A type out of range falls to the NoType column, which setBrush never writes, so it reads as
    // a default QBrush. For example, Disabled with TextTips gives 2 * 12 + 3 = 27, which is row 2,
    // column 3.
    const int t = (type > NoType && type < NColorTypes) ? int(type) : int(NoType);
    return groupIndex(group) * NColorTypes + t;
}

const QBrush& LPalette::brush(ColorGroup group, ColorType type) const
{
    const int index = slot(group, type);
    return m_brushes[index / NColorTypes][index % NColorTypes];
}

void LPalette::setBrush(ColorGroup group, ColorType type, const QBrush& brush)
{
    if (type <= NoType || type >= NColorTypes) {
        return;
    }
    // All writes the same brush into all three rows.
    if (group == All) {
        for (auto& row : m_brushes) {
            row[type] = brush;
        }
        return;
    }
    const int index = slot(group, type);
    m_brushes[index / NColorTypes][index % NColorTypes] = brush;
}

void LPalette::setColor(ColorType type, const QColor& color)
{
    setBrush(All, type, QBrush(color));
}

bool LPalette::operator==(const LPalette& other) const
{
    // Qt's roles must match before the toolkit brushes are compared.
    if (!QPalette::operator==(other)) {
        return false;
    }
    for (int g = 0; g < 3; ++g) {
        for (int t = 0; t < NColorTypes; ++t) {
            if (m_brushes[g][t] != other.m_brushes[g][t]) {
                return false;
            }
        }
    }
    return true;
}
