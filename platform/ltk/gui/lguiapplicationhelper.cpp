#include "lguiapplicationhelper.h"

LGuiApplicationHelper::LGuiApplicationHelper()
{
    const QByteArray theme = qgetenv("LTK_THEME").trimmed().toLower();
    m_themeType = theme == "dark" ? DarkType : LightType;
    const QByteArray size = qgetenv("LTK_SIZE_MODE").trimmed().toLower();
    m_sizeMode = size == "compact" ? CompactMode : NormalMode;
}

LGuiApplicationHelper* LGuiApplicationHelper::instance()
{
    // Lives for the whole process: widgets query it until the very end.
    static LGuiApplicationHelper* helper = new LGuiApplicationHelper;
    return helper;
}

void LGuiApplicationHelper::setThemeType(ColorType type)
{
    if (type == m_themeType) {
        return;
    }
    m_themeType = type;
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
