#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

// A SANE installation of the test's own: a configuration folder with dll.conf
// (the backends to load), test.conf for SANE's test backend and
// fakescan.conf for the tests' backend, reached through SANE_CONFIG_DIR and
// LD_LIBRARY_PATH, and the library's session restarted on it.
class SaneFixture
{
public:
    struct Capability
    {
        long index = -1;
        long type = -1;
        QStringList values;
    };

    SaneFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writes the configuration, then ExitDev, Init and GetDevCount as the
    // program enumerates. Returns GetDevCount's result; the count goes to
    // `count` (left as it was when there is none).
    long restart(const QStringList& backends, const QByteArray& testConf, const QByteArray& fakeConf,
                 long& count);

    // Every named capability of the open device, read as the program reads
    // them: ranges as "min,max,quant", word lists as numbers, string lists
    // as texts (UTF-8).
    static QMap<QString, Capability> capabilities();
    // Sets a named capability of the open device; -1 when it does not exist.
    static long set(const QString& name, int type, const QByteArray& value);

private:
    QTemporaryDir m_dir;
};
