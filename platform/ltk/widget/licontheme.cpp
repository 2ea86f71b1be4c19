/*
 * Adds the toolkit's resource icon folder to QIcon's theme search paths and makes the toolkit
 * theme QIcon's fallback, and the current theme when none is set. Q_COREAPP_STARTUP_FUNCTION runs
 * this when the application object is constructed.
 */
#include "licontheme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>

namespace {

const char kThemeName[] = "ltk";
const char kSearchPath[] = ":/ltk/icons";

void installOnStart()
{
    LIconTheme::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installOnStart)

const char* LIconTheme::themeName()
{
    return kThemeName;
}

void LIconTheme::install()
{
    // A plain QCoreApplication has no GUI icons, so it is left alone.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    QStringList paths = QIcon::themeSearchPaths();
    // Checked first so that calling install again adds no duplicate path.
    if (!paths.contains(QLatin1String(kSearchPath))) {
        paths << QString::fromLatin1(kSearchPath);
        QIcon::setThemeSearchPaths(paths);
    }
    // The toolkit's theme inherits hicolor, so the usual last resort stays.
    QIcon::setFallbackThemeName(QString::fromLatin1(kThemeName));
    if (QIcon::themeName().isEmpty()) {
        QIcon::setThemeName(QString::fromLatin1(kThemeName));
    }
}
