#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

// A SANE configuration of the test's own, reached through SANE_CONFIG_DIR:
// dll.conf naming the backends to load, test.conf for SANE's test backend
// and fakescan.conf for the tests' own backend (found through
// LD_LIBRARY_PATH). The scanner library reads it when it starts SANE afresh, which
// the enumeration job does.
class SaneTestConfig
{
public:
    SaneTestConfig();

    bool isValid() const { return m_dir.isValid(); }
    bool write(const QStringList& backends, const QByteArray& testConf,
               const QByteArray& fakeConf = QByteArray());
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
