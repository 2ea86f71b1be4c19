/*
 * Stages one scan file under a hidden name, then gives it the first free name of the naming rule
 * in the scan folder without overwriting any file. reserve() picks the staging name, the writer
 * fills it, and publish() copies a file staged on another file system into the scan folder before
 * handing it to NoReplaceFile::publish, with freePath as the source of names. m_temporaryPath is
 * the shared state: reserve() sets it, the copy swaps it, and only success clears it, so the
 * destructor deletes whatever was staged but not published.
 */
#include "scan/scanoutputfile.h"

#include "helper/noreplacefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>

namespace {
Q_LOGGING_CATEGORY(lcOutputFile, "paginor.scan.outputfile")

// Beyond this many numbered names the folder is not one a person manages.
constexpr int kMaxCounter = 100000;
constexpr qint64 kCopyChunk = 1 << 20;

// Equal st_dev means both folders are on one file system, so no copy is needed. If either stat
// fails the answer is false and publish() copies instead.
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
        qCWarning(lcOutputFile) << "cannot read" << source << in.errorString();
        return false;
    }
    // NewOnly makes the open fail when target already exists, so an existing file is never
    // truncated.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(lcOutputFile) << "cannot create" << target << out.errorString();
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        // An empty read before the end, or a short write, ends the loop as a failure.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.flush();
    out.close();
    if (!ok || out.error() != QFileDevice::NoError) {
        qCWarning(lcOutputFile) << "cannot copy" << source << "to" << target << out.errorString();
        out.remove();
        return false;
    }
    return true;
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
    // n counts from 1 up to kMaxCounter - 1. With "scan" and "png", when scan.png is taken the
    // next tries are scan-01.png and scan-02.png, and n = 123 gives scan-123.png, because 2 is
    // only the minimum width.
    for (int n = 1; NoReplaceFile::isTaken(path) && n < kMaxCounter; ++n) {
        path = stem + QStringLiteral("-%1.").arg(n, 2, 10, QLatin1Char('0')) + suffix;
    }
    return path;
}

bool ScanOutputFile::reserve(const QString& stagingFolder)
{
    m_temporaryPath = NoReplaceFile::reserveHiddenName(
        stagingFolder.isEmpty() ? m_folder : QDir::cleanPath(stagingFolder), m_baseName, m_suffix);
    return !m_temporaryPath.isEmpty();
}

bool ScanOutputFile::bringIntoFolder()
{
    const QString stagingFolder = QFileInfo(m_temporaryPath).absolutePath();
    if (stagingFolder == m_folder || sameFileSystem(stagingFolder, m_folder)) {
        return true;
    }
    const QString copy = NoReplaceFile::reserveHiddenName(m_folder, m_baseName, m_suffix);
    if (copy.isEmpty() || !copyInto(m_temporaryPath, copy)) {
        return false;
    }
    // The staged original goes only after the copy succeeded; if the copy fails it stays in
    // m_temporaryPath for the destructor.
    QFile::remove(m_temporaryPath);
    m_temporaryPath = copy;
    return true;
}

bool ScanOutputFile::publish()
{
    if (m_temporaryPath.isEmpty() || !QFileInfo::exists(m_temporaryPath)) {
        qCWarning(lcOutputFile) << "nothing was written for" << m_baseName << m_suffix;
        return false;
    }
    if (!bringIntoFolder()) {
        return false;
    }
    // freePath reads the folder as it is at each call, so each name it offers reflects files
    // created meanwhile.
    m_publishedPath = NoReplaceFile::publish(m_temporaryPath,
                                             [this]() { return freePath(m_folder, m_baseName, m_suffix); });
    if (m_publishedPath.isEmpty()) {
        return false;
    }
    // Cleared only on success, so the destructor leaves the published file alone.
    m_temporaryPath.clear();
    return true;
}

QByteArray ScanOutputFile::ending(const QByteArray& path, int n)
{
    // With n = 2, "dir/x.jpg" gives "jpg". A path shorter than n + 1 bytes comes back whole, and a
    // negative n gives an empty array.
    return n < 0 ? QByteArray() : path.right(n + 1);
}

QString ScanOutputFile::keep(const QString& sourcePath, const QString& folder, const QString& baseName,
                             const QString& suffix)
{
    ScanOutputFile file(folder, baseName, suffix);
    // The copy lands on the reserved hidden name. If the copy or publish() fails, file's
    // destructor removes that name; sourcePath is not touched here.
    if (!file.reserve() || !copyInto(sourcePath, file.m_temporaryPath) || !file.publish()) {
        return QString();
    }
    return file.publishedPath();
}
