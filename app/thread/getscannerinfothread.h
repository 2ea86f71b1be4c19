#pragma once

#include "imvarahelper/imvarahelper.h"
#include "listview/listviewitemdata.h"
#include "scan/scanpagepipeline.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <memory>

class ScanPageHandOff;

// The scanner worker. One object serves one job, run once from its thread's
// started(): the scanner list (slotStartThread), the options of a list of
// scanners (slotGetDevicePar) or a scan (slotStartScan), whose pages go
// through the image pipeline on this same thread. Results leave only as
// signal arguments.
class GetScannerInfoThread : public QObject
{
    Q_OBJECT

public:
    // devInfoList: the scanners to query; empty for the scanner list and a scan.
    explicit GetScannerInfoThread(QList<DeviceInfoData> devInfoList, QObject* parent = nullptr);
    // The same, with the image library bound from the given folder instead of
    // the program's own, and at once (the other loads the program's with the
    // first scan, on the worker's thread: a discovery needs none).
    GetScannerInfoThread(QList<DeviceInfoData> devInfoList, const QString& imageLibraryFolder,
                         QObject* parent = nullptr);
    ~GetScannerInfoThread() override;

    // The newest worker. The scanner library's callbacks carry no context, so
    // they reach the scanning worker through it.
    static GetScannerInfoThread* g_doScanThread;

    void setCurrentDeviceInfoData(DeviceInfoData data);

    // The options to set before a scan, from the device's parameter file:
    // capability index -> [option name, type code, value].
    QMap<int, QStringList> getScanPar();

    // The scanner library's page callback: during a scan the page goes
    // through the image pipeline while the scanner feeds the next sheet;
    // otherwise straight to processImage.
    static int doScanReceiveCB(const unsigned char* const_data, int nSize, int w, int h, int nBpp, int nDPI);
    // The scanner library's status callback: signalScanError with the status text.
    static int doScanStatuCB(int nStatus);

    // Turns one scanned page into files in the scan folder; 0, or 1 when an
    // OFD document of the page could not be made.
    static int processImage(const unsigned char* const_data, int nSize, int w, int h, int nBpp, int nDPI);

    // A new C string holding the last n + 1 characters of str (all of it when
    // shorter); the caller frees it with delete[]. Null for a null str.
    static char* substrend(const char* str, int n);

    // The user's text for a scanner status code.
    static QString statusText(int nStatus);

    // From any thread: a running scan ends once the page being acquired has
    // arrived (whole pages only, each one saved); nothing more is reported as
    // failed for it.
    void stopAfterPage();

signals:
    void signalNoScanner();
    void signalScannerInfo(QVariant qv, const QString& str);
    void signalScannerParInfo(QVariant qv, const QString& str);
    // The values a scanner has when it opens, by option name, before discovery changes its source; after
    // its option reports.
    void signalScannerCurrentValues(QVariantMap values, const QString& str);
    void signalParOver();
    void signalScanOver();
    void signalScanError(QString message);
    void signalPicIsSave();
    void signalOpenScannerErrorToClose();

public slots:
    void slotStartThread();
    void slotGetDevicePar();
    void slotStartScan();

private:
    void resetDeviceState();
    // Reads every capability of the open device from 0 to count - 2; the
    // first pass stops at the first source option or string list.
    void readCapabilities(long count, bool firstPass);
    // Sets the stored options: the source, the mode and the resolution
    // first, as a backend may reset others when they change, then the rest
    // in ascending capability index.
    void setScanOptions(const QMap<int, QStringList>& par);
    // The first page of a scan that was not saved: the feeder is stopped
    // through the library's cancel; the user is told once the scan has ended.
    void stopAfterSaveFailure(const QString& reason, int pagesSaved);
    // The text of a save failure that stopped the feeder, with the sheets the
    // feeder took in that were not saved (the failed one and any it was
    // scanning meanwhile), so the user knows which to put back.
    QString saveFailureText() const;
    QStringList readCapabilityValues(long type, void* data, bool firstPass);
    QVariantMap readCurrentValues(long count);
    // A page that could not be saved is told to the user once per scan.
    void reportSaveFailure(const QString& message);
    // Every text for the user during a scan goes out here.
    void tell(const QString& message);
    // The user's text for a status of the running scan; a sheet cut short
    // is named by its number in the batch.
    QString statusMessage(int nStatus) const;
    // The sheets of the running scan that the scanner ended before their first line, told once the
    // scan has ended, unless it saved nothing at all: that is told on its own.
    void tellEmptySheets();
    // What the image pipeline tells this worker: a file saved, a page not saved.
    ScanPagePipeline::Listener pageListener();
    // Loads the image library, from m_imageLibraryFolder or else the program's folder, once.
    void loadImageLibrary();

    DeviceInfoData currentDeviceInfoData;
    QMap<int, QStringList> devInfoMap;
    QMap<int, QMap<QString, QStringList>> devParMap;
    QList<DeviceInfoData> _devInfoList;
    ImvaraHelper m_imageHelper;
    QString m_imageLibraryFolder;
    bool m_bImageLibraryTried = false;
    bool bIsSupportScanMode = false;
    QStringList listScanMode;
    int nScanModelCap = 0;
    QString capScanMode;

    bool m_bImageLibraryLoaded = false;
    bool m_bSaveFailureReported = false;
    // Set on the pipeline's thread, read in the status callback.
    std::atomic<bool> m_bStoppedBySaveFailure{false};
    // Set by stopAfterPage, read in the callbacks of the scan.
    std::atomic<bool> m_bStopAfterPage{false};
    // Of the running scan: something was told to the user, the sheets the
    // library delivered (on the scanning thread), the files saved.
    std::atomic<bool> m_bSomethingTold{false};
    int m_nSheetsReceived = 0;
    // The numbers of the sheets delivered without a line (scanning thread).
    QList<int> m_emptySheets;
    std::atomic<int> m_nFilesSaved{0};
    // The failure that stopped the scan, kept for its message after the scan (pipeline thread, then the
    // scan's thread once the pipeline is done).
    QString m_saveFailureReason;
    int m_nPagesSavedBeforeFailure = 0;
    // While a scan runs: the page in the image pipeline while the next is scanned.
    std::unique_ptr<ScanPageHandOff> m_pageHandOff;
};
