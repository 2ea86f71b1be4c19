#include "sanetestconfig.h"

#include <QFile>

#include <dlfcn.h>

namespace {
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}
} // namespace

SaneTestConfig::SaneTestConfig()
{
    // No trailing ':' so that SANE never falls back to the machine's own
    // configuration in /etc/sane.d.
    qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
    qputenv("LD_LIBRARY_PATH", QByteArray(FAKESCAN_DIR));
    // SANE's test backend cancels its reader thread before that thread frees
    // its picture buffer. Holding the module until the process ends keeps the
    // dll backend's dlclose from unloading it, so that LeakSanitizer can
    // still name it at exit (tests/lsan.supp).
    static void* const testBackend = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_LAZY | RTLD_NODELETE);
    Q_UNUSED(testBackend)
}

bool SaneTestConfig::write(const QStringList& backends, const QByteArray& testConf,
                           const QByteArray& fakeConf)
{
    const QByteArray dll = backends.isEmpty() ? QByteArray() : backends.join('\n').toUtf8() + '\n';
    return writeFile(m_dir.filePath("dll.conf"), dll) && writeFile(m_dir.filePath("test.conf"), testConf) &&
           writeFile(m_dir.filePath("fakescan.conf"), fakeConf);
}
