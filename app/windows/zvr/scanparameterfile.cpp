/*
 * Holds only the path, so each accessor goes through DeviceInfoHelper to the file on every call:
 * "base" supplies the offered values and "imgset" the stored choices. The static helpers parse
 * integers, resolutions and the output format from text and need no file. An empty path makes
 * reads return empty and writes do nothing.
 */
#include "scanparameterfile.h"

#include "helper/deviceinfohelper.h"

#include <QFileInfo>

namespace {
const QString kBase = QStringLiteral("base");
const QString kImgset = QStringLiteral("imgset");
} // namespace

ScanParameterFile::ScanParameterFile(const QString& path) : m_path(path) {}

bool ScanParameterFile::exists() const
{
    return !m_path.isEmpty() && QFileInfo(m_path).isFile();
}

bool ScanParameterFile::hasImgset() const
{
    return exists() && DeviceInfoHelper::isContainsGroup(m_path, kImgset);
}

QString ScanParameterFile::imgset(const QString& key) const
{
    // Only an empty path stops here; a path to a missing file is still handed to the helper.
    if (m_path.isEmpty()) {
        return QString();
    }
    return DeviceInfoHelper::readValue(m_path, kImgset, key);
}

int ScanParameterFile::imgsetInt(const QString& key) const
{
    return toInt(imgset(key));
}

void ScanParameterFile::writeImgset(const QString& key, const QString& value) const
{
    if (m_path.isEmpty()) {
        return;
    }
    DeviceInfoHelper::writeValue(m_path, kImgset, key, value);
}

QStringList ScanParameterFile::baseKeys() const
{
    if (!exists()) {
        return QStringList();
    }
    return DeviceInfoHelper::getAllKeys(m_path, kBase);
}

QStringList ScanParameterFile::baseValues(const QString& key) const
{
    if (m_path.isEmpty()) {
        return QStringList();
    }
    // Example: "a;;b;" gives ["a", "b"], since empty parts are skipped.
    return DeviceInfoHelper::readValue(m_path, kBase, key).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList ScanParameterFile::choiceValues(const QString& key, bool isScanner) const
{
    QStringList values = baseValues(key);
    if (isScanner && !values.isEmpty()) {
        // Example: a scanner's "3;Flatbed;ADF" lists "Flatbed" and "ADF"; a camera keeps all its
        // values.
        values.removeFirst();
    }
    return values;
}

int ScanParameterFile::toInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    // " 12 " gives 12; "12a" and "" give 0, the same as a stored "0".
    return ok ? value : 0;
}

QSize ScanParameterFile::parseResolution(const QString& text)
{
    // Example: "1280x720" gives 1280 x 720 and "1280x" gives 1280 x 0; "1920X1080", with no
    // lower-case x, gives 640 x 480.
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() < 2) {
        return QSize(640, 480);
    }
    return QSize(toInt(parts.at(0)), toInt(parts.at(1)));
}

const QStringList& ScanParameterFile::imageFormats()
{
    static const QStringList formats = {QStringLiteral("jpg"), QStringLiteral("bmp"), QStringLiteral("tif"),
                                        QStringLiteral("png"), QStringLiteral("pdf"), QStringLiteral("ofd")};
    return formats;
}

QString ScanParameterFile::outputFormat(const QString& stored)
{
    const QString format = stored.trimmed().toLower();
    // " PNG " becomes "png"; "gif" or "" becomes "jpg".
    return imageFormats().contains(format) ? format : QStringLiteral("jpg");
}
