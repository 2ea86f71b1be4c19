#include "helper/globalhelper.h"
#include "helper/temporaryleftovers.h"
#include "listview/listviewitemdata.h"
#include "windows/zvr/closinginstancenotice.h"
#include "windows/zvr/mainwindow_zvr.h"

#include <QDebug>
#include <QLocale>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTranslator>

#include <lapplication.h>
#include <lapplicationsettings.h>
#include <llogmanager.h>
#include <lwindowutils.h>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv)
{
    // A network scanner's dead connection must fail the backend's write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    GlobalHelper::bIsScanOver = true;
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    GlobalHelper::getVersion();
    GlobalHelper::checkScanSavePath();
    GlobalHelper::docPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    LApplication app(argc, argv);
    const QString programDir = app.applicationDirPath();

    QTranslator translator;
    const QLocale locale;
    qDebug() << "current system's language:" << locale.language() << ",name:" << locale.name();
    const QString translation = GlobalHelper::translationFileForLocale(locale.name());
    if (!translation.isEmpty()) {
        translator.load(QStringLiteral("%1/%2").arg(programDir, translation));
    }
    app.installTranslator(&translator);

    // A start while Paginor runs ends here, and the running window comes
    // forward; a start while Paginor is closing waits for it to end and then
    // opens its own window.
    if (!app.setSingleInstance(app.applicationName()) &&
        (!app.isInstanceHolderClosing() || !ClosingInstanceNotice::waitForClaim(app))) {
        exit(-1);
    }
    // The one instance: no page of this user's is being written now.
    TemporaryLeftovers::removeAtStart();
    app.setAutoActivateWindows(true);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    app.loadTranslator(QList<QLocale>() << QLocale::system());
    app.setApplicationVersion(LApplication::buildVersion(GlobalHelper::getVersion()));

    app.setProductIcon(QIcon(QStringLiteral(":/img/logo/logo-256.svg")));
    app.setOrganizationName(QStringLiteral("lumetra"));
    app.setApplicationName(QStringLiteral("org.lumetra.scanner"));
    app.setProductName(QObject::tr("Paginor"));
    app.setApplicationDescription(
        QObject::tr("Paginor is a scanner management tool that supports a variety of scanning devices."));
    app.setApplicationDisplayName(QString());

    LApplicationSettings applicationSettings;

    // Every message of the program's own categories is kept; Qt's internal
    // categories (event traces of the platform plugin and the like) keep
    // their defaults, or the log fills with a line per mouse move.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.debug=false\nqt.*.debug=false"));
    LLogManager::registerConsoleAppender();
    LLogManager::registerFileAppender();
    qDebug() << "日志路径:" << LLogManager::getlogFilePath();

    registerListViewItemDataTypes();

    MainWindow_ZVR window;
    window.show();
    moveToCenter(&window);
    return app.exec();
}
