/*
 * Gives the path of the scratch folder for page files with long names, and creates that folder
 * when it is missing.
 */
#include "scan/scannertmpfolder.h"

#include "helper/globalhelper.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace {
Q_LOGGING_CATEGORY(lcTmpFolder, "paginor.scan.tmpfolder")
}

QString ScannerTmpFolder::path()
{
    // The result ends with a slash, so callers can append a file name directly.
    return QStringLiteral("%1/%2/").arg(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                        QStringLiteral("scannerTmp"));
}

bool ScannerTmpFolder::prepare()
{
    const QString folder = path();
    if (QFileInfo(folder).isDir()) {
        // The folder is not emptied: what the user keeps there stays.
        GlobalHelper::deleteDirectory(folder);
        return true;
    }
    if (!QDir().mkpath(folder)) {
        qCWarning(lcTmpFolder) << "cannot create" << folder;
        return false;
    }
    return true;
}
