#pragma once

#include <QObject>

// The desktop's theme and size-mode state. One instance per process; the start
// values come from the environment (LTK_THEME=dark|light,
// LTK_SIZE_MODE=compact|normal) so a session can choose them before start-up.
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

signals:
    // Declared with the class prefix so that string-based connections, which
    // compare normalised signatures, find them.
    void themeTypeChanged(LGuiApplicationHelper::ColorType themeType);
    void sizeModeChanged(LGuiApplicationHelper::SizeMode sizeMode);

private:
    LGuiApplicationHelper();

    ColorType m_themeType = LightType;
    SizeMode m_sizeMode = NormalMode;
};
