#pragma once

#include "lpalette.h"

#include <QColor>
#include <QObject>

// The desktop's theme and size-mode state. One instance per process; the start
// values come from the environment (LTK_THEME=dark|light,
// LTK_SIZE_MODE=compact|normal, LTK_ACCENT_COLOR=#rrggbb) so a session can
// choose them before start-up.
class LGuiApplicationHelper : public QObject
{
    Q_OBJECT
public:
    enum ColorType
    {
        UnknownType = 0,
        LightType = 1,
        DarkType = 2
    };
    Q_ENUM(ColorType)

    enum SizeMode
    {
        NormalMode = 0,
        CompactMode = 1
    };
    Q_ENUM(SizeMode)

    static LGuiApplicationHelper* instance();

    ColorType themeType() const { return m_themeType; }
    SizeMode sizeMode() const { return m_sizeMode; }
    Q_INVOKABLE bool isCompactMode() const { return m_sizeMode == CompactMode; }

    void setThemeType(ColorType type);
    void setSizeMode(SizeMode mode);

    // The accent colour: the palettes' highlight and every accent-coloured control.
    QColor accentColor() const { return m_accentColor; }
    void setAccentColor(const QColor& color);

    // The palette of the current theme with the current accent colour.
    LPalette applicationPalette() const;
    // The palette the toolkit uses for a theme (UnknownType counts as light).
    static LPalette standardPalette(ColorType type, const QColor& accent = QColor());

    // Changes each component of base by the given percentage of its full range
    // (hue 0-359, saturation and lightness of HSL 0-255, red, green, blue and
    // alpha 0-255), clamping the result to the range. Hue, saturation and
    // lightness are applied first, then red, green and blue, then alpha. An
    // achromatic colour keeps having no hue.
    static QColor adjustColor(const QColor& base, qint8 hueFloat, qint8 saturationFloat, qint8 lightnessFloat,
                              qint8 redFloat, qint8 greenFloat, qint8 blueFloat, qint8 alphaFloat);
    // DarkType for a colour whose perceived luminance is below the middle,
    // LightType above it, UnknownType for an invalid colour. Alpha is ignored.
    static ColorType toColorType(const QColor& color);
    // The type of a palette's window colour.
    static ColorType toColorType(const QPalette& palette);

signals:
    // Declared with the class prefix so that string-based connections, which
    // compare normalised signatures, find them.
    void themeTypeChanged(LGuiApplicationHelper::ColorType themeType);
    void sizeModeChanged(LGuiApplicationHelper::SizeMode sizeMode);
    // The application palette changed: the theme or the accent colour.
    void applicationPaletteChanged();

private:
    LGuiApplicationHelper();

    ColorType m_themeType = LightType;
    SizeMode m_sizeMode = NormalMode;
    QColor m_accentColor;
};
