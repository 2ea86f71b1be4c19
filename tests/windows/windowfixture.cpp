/*
 * Sets up what the window suites share in the process. SaneConfig points SANE at a temporary
 * configuration folder and at the fake backend's library folder through environment variables, so
 * it has to exist before the scanner library starts SANE. Its write fills that folder before each
 * enumeration. The free functions reset the global flags and the settings folder, build test.conf
 * text, choose the virtual camera count, wait for a discovery's end, compare icons and save
 * screenshots.
 */
#include "windowfixture.h"
#include "testwait.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "helper/inisettings.h"
#include "listview/listviewitemdata.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <dlfcn.h>

namespace WindowFixture {

namespace {
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // Fails on a short write as well as on a failed open, so a partly written configuration file
    // is reported as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}
} // namespace

SaneConfig::SaneConfig()
{
    // No trailing ':' so that SANE never falls back to the machine's own configuration.
    qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
    qputenv("LD_LIBRARY_PATH", QByteArray(FAKESCAN_DIR));
    // SANE's test backend cancels its reader thread before that thread frees
    // its picture buffer; holding the module until the process ends lets
    // LeakSanitizer still name it at exit (tests/lsan.supp).
    static void* const testBackend = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_LAZY | RTLD_NODELETE);
    Q_UNUSED(testBackend)
}

bool SaneConfig::write(const QStringList& backends, const QByteArray& testConf, const QByteArray& fakeConf)
{
    // An empty list gives an empty dll.conf, so SANE loads no backend. Otherwise each name goes on
    // its own line with a trailing newline, e.g. {"fakescan"} becomes "fakescan\n".
    const QByteArray dll = backends.isEmpty() ? QByteArray() : backends.join('\n').toUtf8() + '\n';
    // An invalid temporary folder fails before any file is touched. An empty fakeConf still
    // truncates fakescan.conf to nothing.
    return m_dir.isValid() && writeFile(m_dir.filePath("dll.conf"), dll) &&
           writeFile(m_dir.filePath("test.conf"), testConf) &&
           writeFile(m_dir.filePath("fakescan.conf"), fakeConf);
}

void prepareProcess()
{
    GlobalHelper::bIsScanOver = true;
    // Starting as true, waitForDiscoveryEnd returns at once until something clears the flag.
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    GlobalHelper::docPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    registerListViewItemDataTypes();
}

void clearConfig()
{
    QDir(GlobalHelper::docPath + QStringLiteral("/Fendo_config")).removeRecursively();
}

QString storePath()
{
    return DeviceInfoHelper::getDeviceListInfoFilePath();
}

QByteArray testBackendConf(int scanners)
{
    return "number_of_devices " + QByteArray::number(scanners) +
           "\n"
           "test-picture \"Color pattern\"\n"
           "read-delay true\nread-delay-duration 20000\n"
           "tl_x 0.0\ntl_y 0.0\nbr_x 50.9\nbr_y 76.3\n";
}

void setVirtualCameras(int count)
{
    qputenv("MORVIK_VIRTUAL", "only:" + QByteArray::number(count));
}

bool waitForDiscoveryEnd(int timeoutMs)
{
    return QTest::qWaitFor([] { return GlobalHelper::bGetDeviceThreadIsEnd; },
                           paginortest::guardMs(timeoutMs));
}

bool sameIcon(const QIcon& icon, const QString& path)
{
    const QSize size(24, 24);
    const QImage expected = QIcon(path).pixmap(size).toImage();
    // A missing resource gives a null expected image and so false, rather than matching an equally
    // null pixmap of icon.
    return !expected.isNull() && icon.pixmap(size).toImage() == expected;
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    // Pending events are handled first so that the grab shows the widget's latest state.
    QApplication::processEvents();
    widget->grab().save(QStringLiteral(SCREENSHOT_DIR "/%1.png").arg(name));
}

QStringList deviceGroups()
{
    QStringList groups = IniSettings::groups(storePath());
    groups.removeAll(QStringLiteral("default"));
    return groups;
}

} // namespace WindowFixture
