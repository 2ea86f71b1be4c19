#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class FileListForm_ZVR;

// A scan folder of the test's own, named in the settings file as the scan
// folder, and the small real files the page lists.
class FileListFixture
{
public:
    FileListFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // The path's bytes, as the page hands them on.
    QByteArray localPath(const QString& name) const { return QFile::encodeName(path(name)); }

    // A JPEG (or whatever the suffix says) of one colour, with the given width and height.
    bool writeImage(const QString& name, const QColor& colour, int width = 64, int height = 48) const;
    bool writeBytes(const QString& name, const QByteArray& bytes) const;
    // Sets the file's modification time, seconds before now.
    bool age(const QString& name, int seconds) const;

    static void writeSetting(const QString& key, const QString& value);
    // Waits until the page has read the folder and built its rows; timeoutMs
    // only guards against a hang and is stretched to the suites' guard.
    static bool waitForRows(FileListForm_ZVR& page, int timeoutMs = 10000);

    // The names of the rows in the order the views show them.
    static QStringList shownNames(const FileListForm_ZVR& page);

private:
    QTemporaryDir m_dir;
};
