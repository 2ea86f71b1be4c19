// Opens the first test scanner in the real main window, sets a feeder batch
// of A4 pages at 300 dpi in colour, clicks Scan and then the Files tab, and
// reports the time from the click until the Files tab shows every page.
// Usage: road_driver SCAN_FOLDER PAGES
#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <lbuttonboxbutton.h>

#include <csignal>
#include <cstdio>
#include <functional>

namespace {
// Runs the event loop until done() holds, checking it whenever rows come
// into wake (if given) and, for the states nothing signals, every few
// milliseconds; the thread sleeps in between, so that the wait takes no
// processor from the road it waits for.
bool waitFor(const std::function<bool()>& done, int timeoutMs, const QAbstractItemModel* wake = nullptr)
{
    if (done()) {
        return true;
    }
    QEventLoop loop;
    const auto check = [&] {
        if (done()) {
            loop.quit();
        }
    };
    if (wake) {
        QObject::connect(wake, &QAbstractItemModel::rowsInserted, &loop, check);
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, check);
    poll.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}
} // namespace

int main(int argc, char** argv)
{
    // As the program does: a network backend's write to a dead connection fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc != 3) {
        std::fprintf(stderr, "usage: road_driver SCAN_FOLDER PAGES\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int pages = QString::fromLocal8Bit(argv[2]).toInt();
    GlobalHelper::bIsScanOver = true;
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    GlobalHelper::docPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    registerListViewItemDataTypes();
    GlobalHelper::writeSettingValue("set", "savepath", folder);
    GlobalHelper::writeSettingValue("set", "finishbeep", "1");
    // The scan area is offered only when the settings ask for it.
    for (const char* option : {"tl-x", "tl-y", "br-x", "br-y"}) {
        GlobalHelper::writeSettingValue("show", option, "1");
    }

    MainWindow_ZVR window;
    window.show();
    if (!waitFor([] { return GlobalHelper::bGetDeviceThreadIsEnd; }, 60000)) {
        std::fprintf(stderr, "road_driver: the discovery did not end\n");
        return 1;
    }
    DeviceInfoData scanner;
    for (const DeviceInfoData& device : DeviceInfoHelper::getDeviceListInfo()) {
        if (device.type == 0 && device.name == QLatin1String("test:0")) {
            scanner = device;
        }
    }
    if (scanner.config.isEmpty()) {
        std::fprintf(stderr, "road_driver: test:0 was not found\n");
        return 1;
    }
    const QList<QPair<QString, QString>> choices = {{"source", "Automatic Document Feeder"},
                                                    {"mode", "Color"},
                                                    {"resolution", "300"},
                                                    {"tl-x", "0"},
                                                    {"tl-y", "0"},
                                                    {"br-x", "210"},
                                                    {"br-y", "297"},
                                                    {"imgFormat", "jpg"},
                                                    {"isCut", "0"},
                                                    {"docType", "0"}};
    for (const auto& choice : choices) {
        DeviceInfoHelper::writeValue(scanner.config, "imgset", choice.first, choice.second);
    }

    // The device list's Scan button, as a user opens the scanner; it also names
    // the scanner as the default device, whose choices the page pipeline reads.
    const QVector<QPushButton*>& rows = window.deviceManagerWindow->scanButtons();
    if (rows.size() != 1) {
        std::fprintf(stderr, "road_driver: %d devices listed, not the one test scanner\n", int(rows.size()));
        return 1;
    }
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    QPushButton* scan = window.scanWindow->scan_ScannerBtn;
    if (!waitFor([scan] { return scan && scan->isVisible() && scan->isEnabled(); }, 30000)) {
        std::fprintf(stderr, "road_driver: the scan page did not become ready\n");
        return 1;
    }
    QStandardItemModel* files = window.fileListWindow->picViewModel;
    if (!files) {
        std::fprintf(stderr, "road_driver: the Files tab has no model\n");
        return 1;
    }
    QElapsedTimer road;
    road.start();
    QTest::mouseClick(scan, Qt::LeftButton);
    QTest::mouseClick(window.fileTabBtn, Qt::LeftButton);
    if (!waitFor([files, pages] { return files->rowCount() >= pages; }, 300000, files)) {
        std::fprintf(stderr, "road_driver: the Files tab shows %d files\n", files->rowCount());
        return 1;
    }
    window.fileListWindow->repaint();
    const double seconds = road.nsecsElapsed() / 1e9;
    std::printf("road %.3f s for %d files\n", seconds, files->rowCount());
    std::fflush(stdout);
    // The window closes only after the scan job has ended.
    waitFor([] { return GlobalHelper::bIsScanOver; }, 60000);
    return 0;
}
