#pragma once

#include <QPalette>

// QPalette with the toolkit's own colour types on top of Qt's roles: the
// subtle fills and text shades the widgets draw with. The Qt roles keep their
// meaning; Highlight is the desktop's accent colour.
class LPalette : public QPalette
{
public:
    enum ColorType
    {
        NoType = 0,
        ItemBackground,    // translucent fill of list rows, grouped rows and cards
        TextTitle,         // headings
        TextTips,          // secondary text
        TextWarning,       // destructive actions and errors
        TextLively,        // text in the accent colour
        LightLively,       // the accent colour, lighter
        DarkLively,        // the accent colour, darker
        FrameBorder,       // hairlines around panels
        PlaceholderText,   // hints in empty fields
        FrameShadowBorder, // outer edge of floating panels
        ObviousBackground, // stronger fill of pressed or checked controls
        NColorTypes
    };

    LPalette() = default;
    LPalette(const QPalette& palette);

    using QPalette::brush;
    using QPalette::color;
    using QPalette::setBrush;
    using QPalette::setColor;

    const QBrush& brush(ColorGroup group, ColorType type) const;
    const QBrush& brush(ColorType type) const { return brush(currentColorGroup(), type); }
    QColor color(ColorGroup group, ColorType type) const { return brush(group, type).color(); }
    QColor color(ColorType type) const { return color(currentColorGroup(), type); }

    void setBrush(ColorGroup group, ColorType type, const QBrush& brush);
    void setColor(ColorGroup group, ColorType type, const QColor& color)
    {
        setBrush(group, type, QBrush(color));
    }
    // Sets the colour for the active, inactive and disabled groups at once.
    void setColor(ColorType type, const QColor& color);

    bool operator==(const LPalette& other) const;
    bool operator!=(const LPalette& other) const { return !(*this == other); }

private:
    static int slot(ColorGroup group, ColorType type);

    // Active, Inactive and Disabled, in QPalette's group order.
    QBrush m_brushes[3][NColorTypes];
};
