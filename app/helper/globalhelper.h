#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// Process-wide settings access and small helpers shared by the windows and the
// workers. Every settings call opens its own QSettings, so it is safe from any
// thread and always sees the newest state on disk.
class GlobalHelper
{
public:
    // No scanner scan is running (GUI thread only).
    static bool bIsScanOver;
    // Device discovery is not running (GUI thread only).
    static bool bGetDeviceThreadIsEnd;
    // The user's Documents folder, set once at start-up before any thread runs.
    static QString docPath;

    static QString getVersion();
    // The version stored in "appInfo.ini" of the given program folder.
    static QString readVersion(const QString& programFolder);
    static QString checkScanSavePath();
    static QString getSettingFilePath();
    static QString readSettingValue(const QString& groupName, const QString& keyName);
    // A settings value parsed as a decimal integer; an empty or malformed text is 0.
    static int readSettingInt(const QString& groupName, const QString& keyName);
    static void writeSettingValue(const QString& groupName, const QString& keyName, const QString& keyValue);
    static QString getScanFolder();
    static bool deleteDirectory(const QString& path);

    // Whether the settings ask for the finish sound ("finishbeep" parses as 0).
    static bool isFinishSoundEnabled();
    static void playSound(const QString& soundPath);

    static QString setShowString(const QString& str, int limitWidth);
    static QIcon setIconColor(const QIcon& icon, const QColor& color);
    static bool isCompactModeLTK();

    // The program translation for a locale name, relative to the program's
    // directory; empty when the program has none for that locale.
    static QString translationFileForLocale(const QString& localeName);
    // The folder of the running program, also before the application object exists.
    static QString programDir();

private:
    GlobalHelper() = delete;
};
