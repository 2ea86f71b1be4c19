#include "thread/scanoutputfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>

namespace {
// Names that keep being taken while we try them mean something else is wrong.
constexpr int kPublishAttempts = 100;
// Beyond this many numbered names the folder is not one a person manages.
constexpr int kMaxCounter = 100000;
constexpr qint64 kCopyChunk = 1 << 20;

// A name is taken by anything that stands in the folder under it, a
// dangling symbolic link included.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool sameFileSystem(const QString& a, const QString& b)
{
    struct stat sa;
    struct stat sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Copies source into target, which must not exist yet; a failed copy leaves no target.
bool copyInto(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot read" << source << in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning() << "cannot create" << target << out.errorString();
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    out.close();
    if (!ok || out.error() != QFileDevice::NoError) {
        qWarning() << "cannot copy" << source << "to" << target << out.errorString();
        out.remove();
        return false;
    }
    return true;
}

QString reserveName(const QString& folder, const QString& baseName, const QString& suffix)
{
    // Hidden, so the folder watch and the file list never show a file that is still being written.
    QTemporaryFile reservation(folder + QStringLiteral("/.") + baseName + QStringLiteral("-XXXXXX.") +
                               suffix);
    if (!reservation.open()) {
        qWarning() << "cannot write in" << folder << reservation.errorString();
        return QString();
    }
    const QString name = reservation.fileName();
    // The writers make the file themselves; some refuse a name that exists.
    reservation.remove();
    return name;
}
} // namespace

ScanOutputFile::ScanOutputFile(const QString& folder, const QString& baseName, const QString& suffix)
    : m_folder(QDir::cleanPath(folder)), m_baseName(baseName), m_suffix(suffix)
{
}

ScanOutputFile::~ScanOutputFile()
{
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
    }
}

QString ScanOutputFile::freePath(const QString& folder, const QString& baseName, const QString& suffix)
{
    const QString stem = QDir::cleanPath(folder) + QLatin1Char('/') + baseName;
    QString path = stem + QLatin1Char('.') + suffix;
    for (int n = 1; taken(path) && n < kMaxCounter; ++n) {
        path = stem + QStringLiteral("-%1.").arg(n, 2, 10, QLatin1Char('0')) + suffix;
    }
    return path;
}

bool ScanOutputFile::reserve(const QString& stagingFolder)
{
    m_temporaryPath = reserveName(stagingFolder.isEmpty() ? m_folder : QDir::cleanPath(stagingFolder),
                                  m_baseName, m_suffix);
    return !m_temporaryPath.isEmpty();
}

bool ScanOutputFile::bringIntoFolder()
{
    const QString stagingFolder = QFileInfo(m_temporaryPath).absolutePath();
    if (stagingFolder == m_folder || sameFileSystem(stagingFolder, m_folder)) {
        return true;
    }
    const QString copy = reserveName(m_folder, m_baseName, m_suffix);
    if (copy.isEmpty() || !copyInto(m_temporaryPath, copy)) {
        return false;
    }
    QFile::remove(m_temporaryPath);
    m_temporaryPath = copy;
    return true;
}

bool ScanOutputFile::publish()
{
    if (m_temporaryPath.isEmpty() || !QFileInfo::exists(m_temporaryPath)) {
        qWarning() << "nothing was written for" << m_baseName << m_suffix;
        return false;
    }
    if (!bringIntoFolder()) {
        return false;
    }
    for (int attempt = 0; attempt < kPublishAttempts; ++attempt) {
        const QString target = freePath(m_folder, m_baseName, m_suffix);
        // QFile::rename never replaces an existing file.
        if (QFile::rename(m_temporaryPath, target)) {
            m_publishedPath = target;
            m_temporaryPath.clear();
            return true;
        }
        if (!taken(target)) {
            qWarning() << "cannot move" << m_temporaryPath << "to" << target;
            return false;
        }
    }
    return false;
}

QString ScanOutputFile::keep(const QString& sourcePath, const QString& folder, const QString& baseName,
                             const QString& suffix)
{
    ScanOutputFile file(folder, baseName, suffix);
    if (!file.reserve() || !copyInto(sourcePath, file.m_temporaryPath) || !file.publish()) {
        return QString();
    }
    return file.publishedPath();
}
