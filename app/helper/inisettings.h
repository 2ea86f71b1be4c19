#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The one way the program touches its INI files: UTF-8, a fresh QSettings per
// access (so every thread sees the newest state and no cache goes stale), and
// a write that did not reach the disk is reported in the log with its path.
class IniSettings
{
public:
    static QString read(const QString& filePath, const QString& group, const QString& key);
    static void write(const QString& filePath, const QString& group, const QString& key,
                      const QString& value);
    // Groups and keys in ascending string order (device10 before device2,
    // upper case before lower case), whatever order the file holds them in.
    static QStringList groups(const QString& filePath);
    static QStringList keys(const QString& filePath, const QString& group);
    // A decimal integer; an empty or malformed text counts as 0.
    static int toInt(const QString& text);

    // Flushes settings and logs when the write failed. Returns whether it reached the file. A link at
    // the file's path is never written through: it is replaced by a file of its own, and its target
    // stays as it was.
    static bool commit(QSettings& settings);
    static void configure(QSettings& settings);

private:
    IniSettings() = delete;
};
