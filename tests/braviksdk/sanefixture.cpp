/*
 * Sets up SANE for the tests. The constructor points SANE_CONFIG_DIR at the fixture's folder and
 * LD_LIBRARY_PATH at the fake backend. restart writes the dll, test and fakescan configurations
 * there and starts the SDK over. capabilities reads the SDK's options into a map by name, and set
 * looks its option index up in a fresh map on each call.
 */
#include "sanefixture.h"

#include "braviksdk.h"

#include <QFile>

#include <dlfcn.h>

namespace {
// Fails on a short write as well as on a failed open, so restart never starts SANE over on a
// half-written configuration.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}
} // namespace

SaneFixture::SaneFixture()
{
    // No trailing ':' so that SANE never falls back to the machine's own
    // configuration in /etc/sane.d.
    qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
    // Lets the dll backend find the fake backend's library.
    qputenv("LD_LIBRARY_PATH", QByteArray(FAKESCAN_DIR));
    // SANE's test backend cancels its reader thread before that thread frees
    // its picture buffer. Holding the module until the process ends keeps the
    // dll backend's dlclose from unloading it, so that LeakSanitizer can still
    // name it at exit (tests/lsan.supp).
    static void* const testBackend = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_LAZY | RTLD_NODELETE);
    Q_UNUSED(testBackend)
}

long SaneFixture::restart(const QStringList& backends, const QByteArray& testConf, const QByteArray& fakeConf,
                          long& count)
{
    // Each backend goes on a line of its own, ending in a newline. Any file that cannot be written
    // returns -1 before the SDK is touched.
    if (!writeFile(path("dll.conf"), backends.join('\n').toUtf8() + '\n') ||
        !writeFile(path("test.conf"), testConf) || !writeFile(path("fakescan.conf"), fakeConf)) {
        return -1;
    }
    // ExitDev comes before Init so the SDK starts over with the files just written. The result is
    // GetDevCount's status, with count set to the devices found.
    ExitDev();
    Init();
    return GetDevCount(count);
}

QMap<QString, SaneFixture::Capability> SaneFixture::capabilities()
{
    QMap<QString, Capability> result;
    long count = -1;
    // A failed count leaves the map empty. A capability whose info cannot be read is skipped, so
    // the stored indices may have gaps.
    if (GetCapCount(0, count) != 0) {
        return result;
    }
    for (long k = 0; k < count; ++k) {
        char name[256] = {};
        long type = -1;
        void* data = nullptr;
        if (GetCapInfo(0, k, name, type, &data) != 0) {
            continue;
        }
        Capability capability;
        capability.index = k;
        capability.type = type;
        // A range becomes one string, e.g. min 1, max 8, quant 1 gives "1,8,1". Types 2 and 3 add
        // one entry per listed value, and other types add none.
        if (type == 1) {
            long min = -1, max = -1, quant = -1;
            AnalysisRangeCapData(type, data, min, max, quant);
            capability.values << QStringLiteral("%1,%2,%3").arg(min).arg(max).arg(quant);
        } else if (type == 2) {
            long n = 0;
            AnalysisWordCapDataCount(type, data, n);
            for (long i = 0; i < n; ++i) {
                long value = 0;
                AnalysisWordCapData(i, value);
                capability.values << QString::number(value);
            }
        } else if (type == 3) {
            long n = 0;
            AnalysisStringCapDataCount(type, data, n);
            for (long i = 0; i < n; ++i) {
                char text[256] = {};
                AnalysisStringCapData(i, text);
                capability.values << QString::fromUtf8(text);
            }
        }
        result.insert(QString::fromUtf8(name), capability);
    }
    return result;
}

// Returns -1 for a name the SDK does not list. The copies give SetCapCtrl the non-const buffers it
// takes.
long SaneFixture::set(const QString& name, int type, const QByteArray& value)
{
    const QMap<QString, Capability> all = capabilities();
    if (!all.contains(name)) {
        return -1;
    }
    QByteArray optionName = name.toUtf8();
    QByteArray optionValue = value;
    return SetCapCtrl(all.value(name).index, optionName.data(), type, optionValue.data());
}
