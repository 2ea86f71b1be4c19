/*
 * Settings, program paths and small display helpers, shared as static functions. Every settings
 * read and write goes through IniSettings on one INI file in the user's Documents folder, so each
 * call reopens the file and sees what another call wrote just before. The scan folder, the finish
 * sound and the version all come from that file or from files beside the program, with fixed
 * fallbacks when a value is missing. The display helpers shorten text to a width, tint icons and
 * ask the application helper for compact mode.
 */
#include "globalhelper.h"

#include "helper/inisettings.h"
#include "helper/soundoutput.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QVector>

#include <lguiapplicationhelper.h>
#include <ltextelide.h>

#include <algorithm>

bool GlobalHelper::bIsScanOver = true;
bool GlobalHelper::bGetDeviceThreadIsEnd = true;
QString GlobalHelper::docPath;

namespace {
const QString kDefaultVersion = QStringLiteral("5.1.3-3");
const QString kFinishSound = QStringLiteral(":/sound/finishSound.wav");

QString defaultScanFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/scanner");
}
} // namespace

QString GlobalHelper::programDir()
{
    // applicationDirPath needs the application object, so before it exists the folder is taken
    // from the link to the running executable, with links resolved.
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString GlobalHelper::getVersion()
{
    return readVersion(programDir());
}

QString GlobalHelper::readVersion(const QString& programFolder)
{
    const QString path = programFolder + QStringLiteral("/appInfo.ini");
    // Only a missing file gives the default version; a file without the key gives an empty string.
    if (!QFileInfo::exists(path)) {
        return kDefaultVersion;
    }
    return IniSettings::read(path, QStringLiteral("info"), QStringLiteral("version"));
}

QString GlobalHelper::getSettingFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Fendo_config/setting.ini");
}

QString GlobalHelper::readSettingValue(const QString& groupName, const QString& keyName)
{
    return IniSettings::read(getSettingFilePath(), groupName, keyName);
}

int GlobalHelper::readSettingInt(const QString& groupName, const QString& keyName)
{
    return IniSettings::toInt(readSettingValue(groupName, keyName));
}

void GlobalHelper::writeSettingValue(const QString& groupName, const QString& keyName,
                                     const QString& keyValue)
{
    IniSettings::write(getSettingFilePath(), groupName, keyName, keyValue);
}

QString GlobalHelper::checkScanSavePath()
{
    QString path = readSettingValue(QStringLiteral("set"), QStringLiteral("savepath"));
    // The default is written back at once, so later reads, getScanFolder's among them, find a set
    // path.
    if (path.isEmpty()) {
        path = defaultScanFolder();
        writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), path);
    }
    return path;
}

QString GlobalHelper::getScanFolder()
{
    const QString path = readSettingValue(QStringLiteral("set"), QStringLiteral("savepath"));
    // Unlike checkScanSavePath, this neither stores the default nor creates its folder.
    if (path.isEmpty()) {
        return defaultScanFolder();
    }
    // A folder that cannot be created is only logged; the path is still returned, so callers must
    // expect it may not exist.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path)) {
        qWarning() << "cannot create the scan folder" << path;
    }
    return path;
}

bool GlobalHelper::deleteDirectory(const QString& path)
{
    Q_UNUSED(path)
    return false;
}

bool GlobalHelper::isFinishSoundEnabled()
{
    // An empty or malformed value parses as 0, so the sound is on until the setting holds another
    // number.
    return readSettingInt(QStringLiteral("set"), QStringLiteral("finishbeep")) == 0;
}

void GlobalHelper::playSound(const QString& soundPath)
{
    Q_UNUSED(soundPath)
    if (isFinishSoundEnabled()) {
        SoundOutput::instance().play(kFinishSound);
    }
}

QString GlobalHelper::setShowString(const QString& str, int limitWidth)
{
    // The family named after the text itself never exists, so the font
    // system's fallback family is what gets measured.
    const QFont font(str);
    const QFontMetrics metrics(font);
    // Text that already fits is returned whole; only wider text is cut in the middle.
    if (metrics.horizontalAdvance(str) <= limitWidth) {
        return str;
    }
    // Five characters as the user sees them at each end: a surrogate pair, or a letter with its
    // combining marks, is one, and is never cut in two.
    const QVector<int> bounds = LTextElide::characterBounds(str);
    constexpr int kKept = 5;
    const int characters = bounds.size() - 1;
    // For "abcdefghijkl" the bounds are 0 to 12, so there are 12 characters: head is 5 and tail is
    // 7, and the result is "abcde...hijkl".
    const int head = bounds.at(std::min(kKept, characters));
    const int tail = bounds.at(std::max(0, characters - kKept));
    return str.left(head) + QStringLiteral("...") + str.mid(tail);
}

QIcon GlobalHelper::setIconColor(const QIcon& icon, const QColor& color)
{
    QPixmap pixmap = icon.pixmap(64, 64, QIcon::Normal, QIcon::Off);
    if (pixmap.isNull()) {
        return QIcon();
    }
    QPainter painter(&pixmap);
    // SourceIn keeps the pixmap's alpha and replaces every colour, so the icon's shape is filled
    // with the one colour at 64 by 64.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    painter.end();
    return QIcon(pixmap);
}

bool GlobalHelper::isCompactModeLTK()
{
    bool value = false;
    // The call is made by name, so a helper without that method makes ok false, and the answer is
    // then false.
    const bool ok = QMetaObject::invokeMethod(LGuiApplicationHelper::instance(), "isCompactMode",
                                              Qt::DirectConnection, Q_RETURN_ARG(bool, value));
    if (ok) {
        qDebug() << "Return value:" << value;
    } else {
        qDebug() << "Method call failed or has no return value";
        value = false;
    }
    return value;
}

QString GlobalHelper::translationFileForLocale(const QString& localeName)
{
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("zh_CN"), QStringLiteral("translations/paginorts_zh_CN.qm")},
        {QStringLiteral("zh_HK"), QStringLiteral("translations/paginorts_zh_HK.qm")},
        {QStringLiteral("zh_TW"), QStringLiteral("translations/paginorts_zh_TW.qm")},
        {QStringLiteral("en_US"), QStringLiteral("translations/paginorts_en_US.qm")},
        {QStringLiteral("bo_CN"), QStringLiteral("translations/paginorts_bo.qm")},
        {QStringLiteral("ug_CN"), QStringLiteral("translations/paginorts_ug.qm")},
    };
    for (const auto& entry : table) {
        // Only exact names match: "en_GB" or a name with an encoding suffix finds no file and gets
        // an empty string.
        if (entry.first == localeName) {
            return entry.second;
        }
    }
    return QString();
}
