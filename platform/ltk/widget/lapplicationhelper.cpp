/*
 * Gives widgets the process-wide theme palette from LGuiApplicationHelper, with its current colour
 * group chosen from the widget's state.
 */
#include "lapplicationhelper.h"

#include <lguiapplicationhelper.h>

#include <QWidget>

LApplicationHelper::LApplicationHelper() = default;

LApplicationHelper* LApplicationHelper::instance()
{
    // Lives for the whole process, like the theme state it reads.
    static LApplicationHelper* helper = new LApplicationHelper;
    return helper;
}

LPalette LApplicationHelper::applicationPalette() const
{
    return LGuiApplicationHelper::instance()->applicationPalette();
}

LPalette LApplicationHelper::palette(const QWidget* widget) const
{
    LPalette result = applicationPalette();
    // A null widget keeps the Active group. Disabled takes precedence over inactive, and a widget
    // whose window is not yet visible stays Active.
    if (widget) {
        if (!widget->isEnabled()) {
            result.setCurrentColorGroup(QPalette::Disabled);
        } else if (widget->window() && widget->window()->isVisible() && !widget->isActiveWindow()) {
            result.setCurrentColorGroup(QPalette::Inactive);
        }
    }
    return result;
}
