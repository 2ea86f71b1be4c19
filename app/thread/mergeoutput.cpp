/*
 * Picks where a merged document lands and moves it there: the constructor splits the first input
 * into folder and base name, and freePath picks the first free name. Writers write to the hidden
 * file reserveTemporary names, then publish renames it; until then the destructor deletes that
 * file.
 */
#include "mergeoutput.h"

#include "helper/localpath.h"
#include "helper/noreplacefile.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMergeOutput, "paginor.merge.output")
}

MergeOutput::MergeOutput(const QByteArray& firstInput, const QString& suffix) : m_suffix(suffix.toUtf8())
{
    const int slash = firstInput.lastIndexOf('/');
    // qMax keeps the slash of a root folder: "/scan.png" gives "/", and a bare name uses the
    // current directory.
    m_folder = slash < 0 ? QFile::encodeName(QDir::currentPath()) : firstInput.left(qMax(slash, 1));
    const QByteArray fileName = LocalPath::fileName(firstInput);
    const int dot = fileName.indexOf('.');
    // Up to the first dot: "scan.v2.png" gives "scan".
    m_baseName = dot < 0 ? fileName : fileName.left(dot);
}

MergeOutput::~MergeOutput()
{
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
    }
}

QByteArray MergeOutput::freePath() const
{
    // With "scan.pdf" and "scan(1).pdf" taken, this returns "scan(2).pdf"; the root folder adds no
    // second slash.
    const QByteArray stem = (m_folder == "/" ? QByteArray() : m_folder) + '/' + m_baseName;
    QByteArray path = stem + '.' + m_suffix;
    for (int n = 1; NoReplaceFile::isTaken(path); ++n) {
        path = stem + '(' + QByteArray::number(n) + ")." + m_suffix;
    }
    return path;
}

bool MergeOutput::reserveTemporary()
{
    // The writers take the path as text, so the folder must be one that text names exactly; the hidden
    // name's bytes that the encoding cannot show become U+FFFD, which only that name carries.
    if (!LocalPath::isExactText(m_folder)) {
        qCWarning(lcMergeOutput) << "no text names the folder" << LocalPath::text(m_folder);
        return false;
    }
    m_temporaryPath = NoReplaceFile::reserveHiddenName(LocalPath::text(m_folder), LocalPath::text(m_baseName),
                                                       QString::fromUtf8(m_suffix));
    return !m_temporaryPath.isEmpty();
}

bool MergeOutput::publish()
{
    if (m_temporaryPath.isEmpty() || !QFile::exists(m_temporaryPath)) {
        return false;
    }
    m_publishedPath =
        NoReplaceFile::publishLocal(QFile::encodeName(m_temporaryPath), [this]() { return freePath(); });
    if (m_publishedPath.isEmpty()) {
        return false;
    }
    // Cleared only on success, so the destructor never deletes a published document.
    m_temporaryPath.clear();
    return true;
}
