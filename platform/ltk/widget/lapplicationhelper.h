#pragma once

#include <lpalette.h>

#include <QObject>

class QWidget;

// The widget side of the theme: the toolkit palette a widget is drawn with.
class LApplicationHelper : public QObject
{
    Q_OBJECT
public:
    static LApplicationHelper* instance();

    // The toolkit palette for widget in the current theme: Qt's roles and the
    // toolkit's colour types, with the accent colour as highlight. Its current
    // colour group follows the widget's state (disabled, or inactive while its
    // window is not the active one).
    LPalette palette(const QWidget* widget) const;
    // The palette of the current theme, active group.
    LPalette applicationPalette() const;

private:
    LApplicationHelper();
};
