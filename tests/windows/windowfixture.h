#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

// What the window suites share: the process set up as main() sets it up, the
// device store emptied between cases, SANE's test backend and the virtual
// camera chosen per case, and a wait for a discovery's end.
namespace WindowFixture {

// A SANE configuration of the test's own (SANE_CONFIG_DIR): dll.conf naming
// the backends, test.conf for SANE's test backend and fakescan.conf for the
// tests' own backend (tests/braviksdk/fakescan, found through
// LD_LIBRARY_PATH). The scanner library reads it whenever an enumeration
// starts SANE afresh.
class SaneConfig
{
public:
    SaneConfig();
    bool write(const QStringList& backends, const QByteArray& testConf,
               const QByteArray& fakeConf = QByteArray());
    QString path(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// The flags, meta types and folders main() sets before the window exists.
void prepareProcess();
// Removes the settings, the device store and every parameter file.
void clearConfig();
QString storePath();
// A test.conf for SANE's test backend: that many scanners, a small page
// (200 x 300 pixels at 100 dpi) and a reader slow enough that the backend's
// cancel finds it asleep.
QByteArray testBackendConf(int scanners);
// How many virtual cameras the camera library sees (real ones are hidden).
void setVirtualCameras(int count);
// Waits until no discovery runs; false when the hang guard (at least timeoutMs) runs out.
bool waitForDiscoveryEnd(int timeoutMs = 120000);
// Whether icon shows the artwork of the resource path.
bool sameIcon(const QIcon& icon, const QString& path);
// Keeps a picture of widget as an artefact of the test build: screenshots/name.png.
void saveScreenshot(QWidget* widget, const QString& name);
// The groups of the device store but "default", in store order.
QStringList deviceGroups();

} // namespace WindowFixture
