#include "mergeoutput.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {
// Names that keep being taken while we try them mean something else is wrong.
constexpr int kPublishAttempts = 100;
} // namespace

MergeOutput::MergeOutput(const QString& firstInput, const QString& suffix) : m_suffix(suffix)
{
    const QFileInfo info(firstInput);
    m_folder = info.absolutePath();
    const QString fileName = info.fileName();
    const int dot = fileName.indexOf(QLatin1Char('.'));
    m_baseName = dot < 0 ? fileName : fileName.left(dot);
}

MergeOutput::~MergeOutput()
{
    if (!m_temporaryPath.isEmpty()) {
        QFile::remove(m_temporaryPath);
    }
}

QString MergeOutput::freePath() const
{
    const QString stem = m_folder + QLatin1Char('/') + m_baseName;
    QString path = stem + QLatin1Char('.') + m_suffix;
    for (int n = 1; QFileInfo::exists(path); ++n) {
        path = stem + QStringLiteral("(%1).").arg(n) + m_suffix;
    }
    return path;
}

bool MergeOutput::reserveTemporary()
{
    // Hidden, so the folder watch and the file list never show the half-made document.
    QTemporaryFile reservation(m_folder + QStringLiteral("/.") + m_baseName + QStringLiteral("-XXXXXX.") +
                               m_suffix);
    if (!reservation.open()) {
        qWarning() << "cannot write in" << m_folder << reservation.errorString();
        return false;
    }
    m_temporaryPath = reservation.fileName();
    // The writers make the file themselves, with the folder's usual permissions.
    reservation.remove();
    return true;
}

bool MergeOutput::publish()
{
    if (m_temporaryPath.isEmpty() || !QFileInfo::exists(m_temporaryPath)) {
        return false;
    }
    for (int attempt = 0; attempt < kPublishAttempts; ++attempt) {
        const QString target = freePath();
        // QFile::rename never replaces an existing file.
        if (QFile::rename(m_temporaryPath, target)) {
            m_publishedPath = target;
            m_temporaryPath.clear();
            return true;
        }
        if (!QFileInfo::exists(target)) {
            qWarning() << "cannot move the merged document to" << target;
            return false;
        }
    }
    return false;
}
