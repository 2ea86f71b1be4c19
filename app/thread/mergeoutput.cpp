#include "mergeoutput.h"

#include "helper/noreplacefile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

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
    for (int n = 1; NoReplaceFile::isTaken(path); ++n) {
        path = stem + QStringLiteral("(%1).").arg(n) + m_suffix;
    }
    return path;
}

bool MergeOutput::reserveTemporary()
{
    m_temporaryPath = NoReplaceFile::reserveHiddenName(m_folder, m_baseName, m_suffix);
    return !m_temporaryPath.isEmpty();
}

bool MergeOutput::publish()
{
    if (m_temporaryPath.isEmpty() || !QFileInfo::exists(m_temporaryPath)) {
        return false;
    }
    m_publishedPath = NoReplaceFile::publish(m_temporaryPath, [this]() { return freePath(); });
    if (m_publishedPath.isEmpty()) {
        return false;
    }
    m_temporaryPath.clear();
    return true;
}
