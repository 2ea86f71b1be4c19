// Scans as the program does, with every job on a thread of its own: the
// scanner list, the option discovery (whose result is written into the
// device's parameter file as the main window writes it), then the scan, whose
// pages go through the image pipeline into the scan folder.
//
//   scanner_road [-b BATCHES] DEVICE FOLDER ISCUT FORMAT OPTION=VALUE ...
//
// Run it with a HOME of its own: the settings and the device store go there.
// BATCHES scans run one after another (a feeder batch each), so that the
// memory of a long run can be told from that of a short one; 0 runs only
// what precedes a scan. Prints the pages
// saved and the time of the scan jobs alone.

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "thread/getscannerinfothread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

using OptionReport = QMap<int, QMap<QString, QStringList>>;

// One job started and stopped as the main window does it; returns when the
// worker's entry slot has returned. The job's last signal ends the thread's
// loop directly, since this thread waits instead of running a loop.
void runJob(GetScannerInfoThread* worker, const char* slot)
{
    QThread thread;
    worker->moveToThread(&thread);
    QObject::connect(&thread, SIGNAL(started()), worker, slot);
    QObject::connect(worker, &GetScannerInfoThread::signalParOver, &thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(worker, &GetScannerInfoThread::signalNoScanner, &thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(worker, &GetScannerInfoThread::signalScannerInfo, &thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(worker, &GetScannerInfoThread::signalScanOver, &thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(worker, &GetScannerInfoThread::signalOpenScannerErrorToClose, &thread, &QThread::quit,
                     Qt::DirectConnection);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
    thread.wait();
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does: a network backend's write to a dead connection fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    registerListViewItemDataTypes();
    QStringList args = app.arguments();
    int batches = 1;
    if (args.size() > 2 && args.at(1) == QLatin1String("-b")) {
        batches = qMax(0, args.at(2).toInt());
        args.erase(args.begin() + 1, args.begin() + 3);
    }
    if (args.size() < 5) {
        std::fprintf(stderr,
                     "usage: scanner_road [-b BATCHES] DEVICE FOLDER ISCUT FORMAT OPTION=VALUE ...\n");
        return 2;
    }
    DeviceInfoData device;
    device.name = args.at(1);
    device.config = DeviceInfoHelper::getDeviceInfoFilePath(device.name);
    GlobalHelper::writeSettingValue("set", "savepath", args.at(2));
    DeviceInfoHelper::writeValue(DeviceInfoHelper::getDeviceListInfoFilePath(), "default", "config",
                                 device.config);

    runJob(new GetScannerInfoThread({}), SLOT(slotStartThread()));

    OptionReport options;
    GetScannerInfoThread* discovery = new GetScannerInfoThread({device});
    QObject::connect(discovery, &GetScannerInfoThread::signalScannerParInfo, discovery,
                     [&options](QVariant value, const QString& tag) {
                         if (tag != QLatin1String("-1"))
                             options = value.value<OptionReport>();
                     });
    runJob(discovery, SLOT(slotGetDevicePar()));

    // The options of the command line, stored as the discovery and the scan page store them.
    QString order;
    for (int i = 5; i < args.size(); ++i) {
        const QString name = args.at(i).section('=', 0, 0);
        const QString value = args.at(i).section('=', 1);
        for (auto it = options.cbegin(); it != options.cend(); ++it) {
            if (it.value().contains(name)) {
                DeviceInfoHelper::writeValue(device.config, "base", name,
                                             ";" + it.value().value(name).join(';'));
                DeviceInfoHelper::writeValue(device.config, "baseorderindex", name,
                                             QString::number(it.key()));
                order += name + ";";
            }
        }
        DeviceInfoHelper::writeValue(device.config, "imgset", name, value);
    }
    DeviceInfoHelper::writeValue(device.config, "baseorder", "order", order);
    DeviceInfoHelper::writeValue(device.config, "imgset", "isCut", args.at(3));
    DeviceInfoHelper::writeValue(device.config, "imgset", "imgFormat", args.at(4));

    // The pipeline announces its files from a thread of its own, the scanner
    // its statuses from the worker's: counted where they are sent.
    std::atomic<int> pages{0};
    QMutex errorsLock;
    QStringList errors;
    QElapsedTimer timer;
    timer.start();
    for (int batch = 0; batch < batches; ++batch) {
        GetScannerInfoThread* scan = new GetScannerInfoThread({});
        scan->setCurrentDeviceInfoData(device);
        QObject::connect(
            scan, &GetScannerInfoThread::signalPicIsSave, scan, [&pages]() { ++pages; },
            Qt::DirectConnection);
        QObject::connect(
            scan, &GetScannerInfoThread::signalScanError, scan,
            [&errors, &errorsLock](QString message) {
                const QMutexLocker locker(&errorsLock);
                errors << message;
            },
            Qt::DirectConnection);
        runJob(scan, SLOT(slotStartScan()));
    }
    const double seconds = timer.elapsed() / 1000.0;
    for (const QString& error : errors)
        std::fprintf(stderr, "scan error: %s\n", qPrintable(error));
    std::printf("%d pages, scan job %.2f s\n", pages.load(), seconds);
    return errors.isEmpty() && (batches == 0 || pages > 0) ? 0 : 1;
}
