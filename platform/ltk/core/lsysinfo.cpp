/*
 * Answers the desktop's minor version from the environment, the desktop's version file or the
 * toolkit's own release, unless a caller has set an override. The override lives in one
 * mutex-guarded VersionState; detection is run again on every call, so changes to the environment
 * or file are seen.
 */
#include "lsysinfo.h"

#include <QFile>
#include <QMutex>
#include <QTextStream>

namespace {

// The release of the desktop this toolkit belongs to.
const char kToolkitMinorVersion[] = "1070";
const char kVersionFile[] = "/etc/os-version";

struct VersionState
{
    QMutex mutex;
    // A separate flag lets an override hold any text, the empty string included.
    bool isOverridden = false;
    QString overridden;
};

VersionState& state()
{
    static VersionState s;
    return s;
}

QString readVersionFile()
{
    QFile file(QString::fromLatin1(kVersionFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        // The first line whose key matches wins; "MinorVersion=  42 " gives "42".
        if (line.startsWith(QLatin1String("MinorVersion="))) {
            return line.mid(int(qstrlen("MinorVersion="))).trimmed();
        }
    }
    return QString();
}

QString detected()
{
    // A variable set to spaces only counts as unset.
    const QByteArray env = qgetenv("LTK_MINOR_VERSION").trimmed();
    if (!env.isEmpty()) {
        return QString::fromLocal8Bit(env);
    }
    const QString fromFile = readVersionFile();
    return fromFile.isEmpty() ? QString::fromLatin1(kToolkitMinorVersion) : fromFile;
}

} // namespace

QString LSysInfo::minorVersion()
{
    VersionState& s = state();
    QMutexLocker lock(&s.mutex);
    // An override wins over the environment and the file alike.
    if (s.isOverridden) {
        return s.overridden;
    }
    return detected();
}

void LSysInfo::setMinorVersion(const QString& version)
{
    VersionState& s = state();
    QMutexLocker lock(&s.mutex);
    s.isOverridden = true;
    s.overridden = version;
}

void LSysInfo::resetMinorVersion()
{
    VersionState& s = state();
    QMutexLocker lock(&s.mutex);
    s.isOverridden = false;
    s.overridden.clear();
}
