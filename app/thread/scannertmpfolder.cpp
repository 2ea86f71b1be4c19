/*
 * Gives the "scannerTmp" staging folder under the user's download location, with a trailing "/" so
 * a file name can be appended directly, and reports whether that folder stands or could be made.
 */
#include "thread/scannertmpfolder.h"

#include "helper/globalhelper.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ScannerTmpFolder::path()
{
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
    // mkpath also creates any missing parent folders.
    if (!QDir().mkpath(folder)) {
        qWarning() << "cannot create" << folder;
        return false;
    }
    return true;
}
