/*
 * Holds the application-wide theme, size mode and accent colour, starting from the LTK_THEME,
 * LTK_SIZE_MODE and LTK_ACCENT_COLOR variables, and builds the light or dark palette from them.
 * Setters change a value only when it differs and then emit signals, the palette signal before the
 * theme signal. Static helpers build a palette for any theme and accent, shift colours by
 * percentages, and classify a colour or palette as dark or light by its luma.
 */
#include "lguiapplicationhelper.h"

#include <QtGlobal>

namespace {

// The accent the desktop ships with.
const QColor kDefaultAccent(0x2f, 0x7b, 0xf5);

// percent is a share of range added to value and pinned to 0..range: value 100 with +10 gives 100
// + qRound(25.5) = 126, and value 200 with +30 gives 277, pinned to 255.
int adjusted(int value, int range, qint8 percent)
{
    const int delta = qRound(range * percent / 100.0);
    return qBound(0, value + delta, range);
}

void setRoles(LPalette& p, QPalette::ColorGroup group, const QColor& window, const QColor& windowText,
              const QColor& base, const QColor& alternateBase, const QColor& text, const QColor& button,
              const QColor& buttonText, const QColor& highlight, const QColor& highlightedText)
{
    // Sets the nine roles that vary between enabled and disabled for a single colour group.
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, windowText);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, alternateBase);
    p.setColor(group, QPalette::Text, text);
    p.setColor(group, QPalette::Button, button);
    p.setColor(group, QPalette::ButtonText, buttonText);
    p.setColor(group, QPalette::Highlight, highlight);
    p.setColor(group, QPalette::HighlightedText, highlightedText);
}

} // namespace

LGuiApplicationHelper::LGuiApplicationHelper()
{
    const QByteArray theme = qgetenv("LTK_THEME").trimmed().toLower();
    // Matching is case-insensitive after trimming; any value other than "dark", or none, gives the
    // light theme, and likewise any size other than "compact" gives normal mode.
    m_themeType = theme == "dark" ? DarkType : LightType;
    const QByteArray size = qgetenv("LTK_SIZE_MODE").trimmed().toLower();
    m_sizeMode = size == "compact" ? CompactMode : NormalMode;
    // QColor parses forms such as "#rrggbb" or colour names; an unset or unparsable value falls
    // back to the default accent.
    const QColor accent(QString::fromLatin1(qgetenv("LTK_ACCENT_COLOR").trimmed()));
    m_accentColor = accent.isValid() ? accent : kDefaultAccent;
}

LGuiApplicationHelper* LGuiApplicationHelper::instance()
{
    // Lives for the whole process: widgets query it until the very end.
    static LGuiApplicationHelper* helper = new LGuiApplicationHelper;
    return helper;
}

void LGuiApplicationHelper::setThemeType(ColorType type)
{
    // Setting the current theme again emits nothing.
    if (type == m_themeType) {
        return;
    }
    m_themeType = type;
    // The palette goes first: handlers of the theme change then find every
    // widget already in the new colours.
    emit applicationPaletteChanged();
    emit themeTypeChanged(type);
}

void LGuiApplicationHelper::setSizeMode(SizeMode mode)
{
    if (mode == m_sizeMode) {
        return;
    }
    m_sizeMode = mode;
    emit sizeModeChanged(mode);
}

void LGuiApplicationHelper::setAccentColor(const QColor& color)
{
    // An invalid colour resets the accent to the default; colours are compared in RGB, so an equal
    // accent given in another colour spec emits nothing.
    const QColor accent = color.isValid() ? color.toRgb() : kDefaultAccent;
    if (accent == m_accentColor) {
        return;
    }
    m_accentColor = accent;
    emit applicationPaletteChanged();
}

LPalette LGuiApplicationHelper::applicationPalette() const
{
    // The palette is built afresh on every call, so it always follows the current theme and
    // accent.
    return standardPalette(m_themeType, m_accentColor);
}

LPalette LGuiApplicationHelper::standardPalette(ColorType type, const QColor& accentColor)
{
    const QColor accent = accentColor.isValid() ? accentColor.toRgb() : kDefaultAccent;
    const bool dark = type == DarkType;
    LPalette p;

    if (dark) {
        const QColor text(0xe3, 0xe3, 0xe3);
        // Active and Inactive get the same roles, so a window looks the same focused or not.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            setRoles(p, g, QColor(0x26, 0x26, 0x26), text, QColor(0x2f, 0x2f, 0x2f), QColor(0x36, 0x36, 0x36),
                     text, QColor(0x44, 0x44, 0x44), QColor(0xdc, 0xdc, 0xdc), accent, Qt::white);
        }
        const QColor muted(0x6e, 0x6e, 0x6e);
        // Disabled uses muted text and a dimmer highlight: darker(160) divides the accent's value
        // by 1.6, so a value of 245 drops to about 153.
        setRoles(p, QPalette::Disabled, QColor(0x26, 0x26, 0x26), muted, QColor(0x2b, 0x2b, 0x2b),
                 QColor(0x30, 0x30, 0x30), muted, QColor(0x33, 0x33, 0x33), muted, accent.darker(160),
                 QColor(0xa0, 0xa0, 0xa0));
        p.setColor(QPalette::All, QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
        p.setColor(QPalette::All, QPalette::Midlight, QColor(0x42, 0x42, 0x42));
        p.setColor(QPalette::All, QPalette::Mid, QColor(0x50, 0x50, 0x50));
        p.setColor(QPalette::All, QPalette::Dark, QColor(0x18, 0x18, 0x18));
        p.setColor(QPalette::All, QPalette::Shadow, QColor(0, 0, 0, 160));
        p.setColor(QPalette::All, QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
        p.setColor(QPalette::All, QPalette::ToolTipText, text);
        p.setColor(QPalette::All, QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        p.setColor(QPalette::All, QPalette::BrightText, QColor(0xff, 0x6a, 0x4d));

        // These roles are translucent overlays: an alpha of 13 lays about 5% white over whatever
        // is beneath.
        p.setColor(LPalette::ItemBackground, QColor(255, 255, 255, 13));
        p.setColor(LPalette::TextTitle, QColor(0xf0, 0xf0, 0xf0));
        p.setColor(LPalette::TextTips, QColor(0x91, 0x91, 0x91));
        p.setColor(LPalette::TextWarning, QColor(0xff, 0x6a, 0x4d));
        p.setColor(LPalette::FrameBorder, QColor(255, 255, 255, 26));
        p.setColor(LPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        p.setColor(LPalette::FrameShadowBorder, QColor(0, 0, 0, 120));
        p.setColor(LPalette::ObviousBackground, QColor(255, 255, 255, 30));
    } else {
        const QColor text(0x1f, 0x1f, 0x1f);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            setRoles(p, g, QColor(0xf9, 0xf9, 0xf9), text, Qt::white, QColor(0xf4, 0xf4, 0xf5), text,
                     QColor(0xe9, 0xe9, 0xec), QColor(0x30, 0x30, 0x33), accent, Qt::white);
        }
        const QColor muted(0xa8, 0xa8, 0xa8);
        // On light backgrounds the disabled highlight is lightened instead, fading towards white.
        setRoles(p, QPalette::Disabled, QColor(0xf9, 0xf9, 0xf9), muted, QColor(0xfb, 0xfb, 0xfb),
                 QColor(0xf6, 0xf6, 0xf6), muted, QColor(0xf0, 0xf0, 0xf2), muted, accent.lighter(160),
                 Qt::white);
        p.setColor(QPalette::All, QPalette::Light, Qt::white);
        p.setColor(QPalette::All, QPalette::Midlight, QColor(0xf2, 0xf2, 0xf2));
        p.setColor(QPalette::All, QPalette::Mid, QColor(0xd2, 0xd2, 0xd6));
        p.setColor(QPalette::All, QPalette::Dark, QColor(0xa0, 0xa0, 0xa4));
        p.setColor(QPalette::All, QPalette::Shadow, QColor(0, 0, 0, 70));
        p.setColor(QPalette::All, QPalette::ToolTipBase, Qt::white);
        p.setColor(QPalette::All, QPalette::ToolTipText, text);
        p.setColor(QPalette::All, QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
        p.setColor(QPalette::All, QPalette::BrightText, QColor(0xf5, 0x4a, 0x2a));

        p.setColor(LPalette::ItemBackground, QColor(0, 0, 0, 8));
        p.setColor(LPalette::TextTitle, QColor(0x14, 0x14, 0x14));
        p.setColor(LPalette::TextTips, QColor(0x7a, 0x7a, 0x7e));
        p.setColor(LPalette::TextWarning, QColor(0xf5, 0x4a, 0x2a));
        p.setColor(LPalette::FrameBorder, QColor(0, 0, 0, 26));
        p.setColor(LPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
        p.setColor(LPalette::FrameShadowBorder, QColor(0, 0, 0, 40));
        p.setColor(LPalette::ObviousBackground, QColor(0, 0, 0, 22));
    }
    // The accent-based roles below are shared by both themes and so come after the theme-specific
    // branch.
    p.setColor(QPalette::All, QPalette::Link, accent);
    p.setColor(QPalette::All, QPalette::LinkVisited, accent.darker(120));
    p.setColor(LPalette::TextLively, accent);
    p.setColor(LPalette::LightLively, accent.lighter(125));
    p.setColor(LPalette::DarkLively, accent.darker(125));
    return p;
}

QColor LGuiApplicationHelper::adjustColor(const QColor& base, qint8 hueFloat, qint8 saturationFloat,
                                          qint8 lightnessFloat, qint8 redFloat, qint8 greenFloat,
                                          qint8 blueFloat, qint8 alphaFloat)
{
    // An invalid colour is returned unchanged rather than turned into black.
    if (!base.isValid()) {
        return base;
    }
    QColor color = base.toRgb();
    // HSL is worked in floating point, and only when asked for, so that the
    // round trip does not shift a colour that is meant to keep its hue.
    if (hueFloat != 0 || saturationFloat != 0 || lightnessFloat != 0) {
        qreal hue = 0;
        qreal saturation = 0;
        qreal lightness = 0;
        qreal alpha = 0;
        color.getHslF(&hue, &saturation, &lightness, &alpha);
        // QColor reports a hue of -1 for greys; such hues are kept, so shifting the hue of a grey
        // does nothing.
        if (hue >= 0) {
            // The shift is 359 x hueFloat / 100 degrees and is pinned, not wrapped: hue 300 with
            // +50 gives 479.5, pinned to 359.
            const qreal degrees = qBound(0.0, hue * 360 + 359 * hueFloat / 100.0, 359.0);
            hue = degrees / 360;
        }
        saturation = qBound(0.0, saturation + saturationFloat / 100.0, 1.0);
        lightness = qBound(0.0, lightness + lightnessFloat / 100.0, 1.0);
        color = QColor::fromHslF(hue, saturation, lightness, alpha).toRgb();
    }
    // RGB and alpha shifts always run, as percentages of 255 after any HSL change; all zeros
    // leaves the channels as they are.
    color.setRgb(adjusted(color.red(), 255, redFloat), adjusted(color.green(), 255, greenFloat),
                 adjusted(color.blue(), 255, blueFloat), adjusted(color.alpha(), 255, alphaFloat));
    return color;
}

LGuiApplicationHelper::ColorType LGuiApplicationHelper::toColorType(const QColor& color)
{
    if (!color.isValid()) {
        return UnknownType;
    }
    const QColor rgb = color.toRgb();
    // Luma with weights 0.299, 0.587 and 0.114: the default accent gives (47 x 299 + 123 x 587 +
    // 245 x 114) / 1000 = 114, so it counts as dark; grey 128 counts as light.
    const int luminance = (rgb.red() * 299 + rgb.green() * 587 + rgb.blue() * 114) / 1000;
    return luminance < 128 ? DarkType : LightType;
}

LGuiApplicationHelper::ColorType LGuiApplicationHelper::toColorType(const QPalette& palette)
{
    // Only the Window role decides, so the light palette's window grey counts as light and the
    // dark palette's as dark.
    return toColorType(palette.color(QPalette::Window));
}
