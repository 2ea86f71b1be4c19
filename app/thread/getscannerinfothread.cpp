/*
 * Drives the scanner library for three one-shot jobs: listing scanners, reporting each listed
 * scanner's options per source value, and running a scan. A scan opens the device by name and sets
 * the stored options, with source, mode and resolution first. It then calls Scan with two static
 * callbacks, which reach this object through g_doScanThread. Pages go to a ScanPageHandOff, which
 * saves them while the next sheet is fed, or straight to processImage when there is none. Per-scan
 * counters, reset at the start of slotStartScan, decide which message the user gets once Scan
 * returns and the hand-off is destroyed.
 */
#include "thread/getscannerinfothread.h"

#include "helper/deviceinfohelper.h"
#include "helper/inisettings.h"
#include "scan/scanoutputfile.h"
#include "scan/scanpagehandoff.h"
#include "scan/scanpagepipeline.h"

#include <braviksdk.h>

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>
#include <utility>

// Set by each constructor, so it points at the most recently built worker; it is null until the
// first one.
GetScannerInfoThread* GetScannerInfoThread::g_doScanThread = nullptr;

namespace {
Q_LOGGING_CATEGORY(lcScanner, "paginor.scanner.worker")

constexpr int kDevTextSize = 1024;
// Buffer sizes for device texts and for capability names and values; every read from them is
// bounded by the same size in utf8Of.
constexpr int kCapTextSize = 256;

const QString kImgSet = QStringLiteral("imgset");

// The library NUL-terminates what it copies; the bound keeps a damaged buffer
// from being read past its end.
QString utf8Of(const char* buffer, int size)
{
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, size)));
}

// The options a backend may reload its others for, in the order they are
// set before every other option: a source change can reset the mode and the
// resolution, a mode change the resolution, and any of them the scan area.
int setFirstRank(const QString& name)
{
    static const QStringList first = {QStringLiteral("source"), QStringLiteral("ScanMode"),
                                      QStringLiteral("mode"), QStringLiteral("resolution")};
    const int rank = first.indexOf(name);
    // Names outside the list all rank as its size, 4, so they tie and keep their relative order
    // under a stable sort: "source" ranks 0, "resolution" 3, any other name 4.
    return rank < 0 ? first.size() : rank;
}
} // namespace

GetScannerInfoThread::GetScannerInfoThread(QList<DeviceInfoData> devInfoList, QObject* parent)
    : QObject(parent), _devInfoList(devInfoList)
{
    // Each new worker replaces the one the static callbacks reach.
    g_doScanThread = this;
}

GetScannerInfoThread::GetScannerInfoThread(QList<DeviceInfoData> devInfoList,
                                           const QString& imageLibraryFolder, QObject* parent)
    : QObject(parent), _devInfoList(devInfoList), m_imageLibraryFolder(imageLibraryFolder)
{
    g_doScanThread = this;
    // Loaded here, on the constructing thread; the later call in slotStartScan then returns at
    // once.
    loadImageLibrary();
}

GetScannerInfoThread::~GetScannerInfoThread() = default;

void GetScannerInfoThread::setCurrentDeviceInfoData(DeviceInfoData data)
{
    currentDeviceInfoData = data;
}

void GetScannerInfoThread::resetDeviceState()
{
    // Cleared per device so one scanner's capabilities and source values do not carry into the
    // next.
    devParMap.clear();
    listScanMode.clear();
    bIsSupportScanMode = false;
    nScanModelCap = 0;
    capScanMode.clear();
}

void GetScannerInfoThread::slotStartThread()
{
    // Every enumeration starts SANE afresh, so newly attached scanners show.
    ExitDev();
    Init();
    long nDevCount = -1;
    const long result = GetDevCount(nDevCount);
    qCDebug(lcScanner) << "scanners found:" << nDevCount << "result" << result;
    // signalNoScanner is emitted only when the count call fails and reports no device; a
    // successful count of zero falls through and emits an empty map with the tag.
    if (result != 0 && nDevCount < 1) {
        emit signalNoScanner();
        return;
    }
    char szDevKanas[kDevTextSize];
    char szDevVendor[kDevTextSize];
    char szDevModel[kDevTextSize];
    char szDevType[kDevTextSize];
    for (long i = 0; i < nDevCount; ++i) {
        std::memset(szDevKanas, 0, sizeof szDevKanas);
        std::memset(szDevVendor, 0, sizeof szDevVendor);
        std::memset(szDevModel, 0, sizeof szDevModel);
        std::memset(szDevType, 0, sizeof szDevType);
        GetDevName(i, szDevKanas, szDevVendor, szDevModel, szDevType);
        const QString name = utf8Of(szDevKanas, kDevTextSize);
        const QString vendor = utf8Of(szDevVendor, kDevTextSize);
        const QString model = utf8Of(szDevModel, kDevTextSize);
        const QString type = utf8Of(szDevType, kDevTextSize);
        qCDebug(lcScanner) << "scanner" << i << name << vendor << model << type;
        // The entry is [name, vendor, model, type, index, "0"], keyed by the library's index.
        devInfoMap.insert(int(i),
                          QStringList{name, vendor, model, type, QString::number(i), QStringLiteral("0")});
    }
    emit signalScannerInfo(QVariant::fromValue(devInfoMap), QStringLiteral("abc"));
}

QStringList GetScannerInfoThread::readCapabilityValues(long type, void* data, bool firstPass)
{
    QStringList list;
    if (type == CAP_TYPE_RANGE) {
        long nMin = -1;
        long nMax = -1;
        long nQuant = -1;
        AnalysisRangeCapData(type, data, nMin, nMax, nQuant);
        // The first element is the type code that getScanPar reads back: "1" is a range as
        // "min,max,quant" (75 to 600 in steps of 1 gives ["1","75,600,1"]), "2" a word list, "3" a
        // string list; any other type gives an empty list.
        list << QStringLiteral("1") << QStringLiteral("%1,%2,%3").arg(nMin).arg(nMax).arg(nQuant);
    } else if (type == CAP_TYPE_WORD_LIST) {
        long nCount = 0;
        AnalysisWordCapDataCount(type, data, nCount);
        list << QStringLiteral("2");
        for (long i = 0; i < nCount; ++i) {
            long nValue = 0;
            AnalysisWordCapData(i, nValue);
            list << QString::number(nValue);
        }
    } else if (type == CAP_TYPE_STRING_LIST) {
        long nCount = 0;
        AnalysisStringCapDataCount(type, data, nCount);
        list << QStringLiteral("3");
        char szText[kCapTextSize];
        for (long i = 0; i < nCount; ++i) {
            std::memset(szText, 0, sizeof szText);
            AnalysisStringCapData(i, szText);
            // The library hands texts out as the device has them, in UTF-8.
            const QString value = utf8Of(szText, kCapTextSize);
            list << value;
            // In the first pass every string-list value is also kept as a source value for
            // slotGetDevicePar, and reading any value sets bIsSupportScanMode, which ends that
            // pass.
            if (firstPass) {
                bIsSupportScanMode = true;
                listScanMode << value;
            }
        }
    }
    return list;
}

QVariantMap GetScannerInfoThread::readCurrentValues(long count)
{
    QVariantMap values;
    char szCapName[kCapTextSize];
    char szValue[kCapTextSize];
    for (long k = 0; k < count; ++k) {
        std::memset(szCapName, 0, sizeof szCapName);
        long nCapType = -1;
        // A capability whose info or value cannot be read is skipped rather than stored
        // half-filled.
        if (GetCapInfo(0, k, szCapName, nCapType, nullptr) != 0 || GetCapValue(0, k, szValue) != 0) {
            continue;
        }
        const QString name = utf8Of(szCapName, kCapTextSize);
        if (!name.isEmpty()) {
            values.insert(name, utf8Of(szValue, kCapTextSize));
        }
    }
    qCDebug(lcScanner) << "the device's values now:" << values;
    return values;
}

void GetScannerInfoThread::readCapabilities(long count, bool firstPass)
{
    char szCapName[kCapTextSize];
    // The last capability is never read.
    for (long k = 0; k < count - 1; ++k) {
        std::memset(szCapName, 0, sizeof szCapName);
        long nCapType = -1;
        void* szData = nullptr;
        GetCapInfo(0, k, szCapName, nCapType, &szData);
        const QString name = utf8Of(szCapName, kCapTextSize);
        if (firstPass) {
            // Reassigned for each capability from its name; on an exact "ScanMode" or "source"
            // match, its index and name are kept so the source can be switched later.
            bIsSupportScanMode = name == QLatin1String("ScanMode") || name == QLatin1String("source");
            if (bIsSupportScanMode) {
                nScanModelCap = int(k);
                capScanMode = name;
            }
        }
        // An unnamed capability (a group of options) carries no values.
        const QStringList values =
            name.isEmpty() ? QStringList() : readCapabilityValues(nCapType, szData, firstPass);
        if (firstPass) {
            if (bIsSupportScanMode) {
                // The first pass stores nothing in devParMap; it stops at the source option or at
                // the first string list with values.
                return;
            }
        } else {
            // Later passes replace the entry at each index with the option name and its encoded
            // values.
            devParMap[int(k)] = QMap<QString, QStringList>{{name, values}};
        }
    }
}

void GetScannerInfoThread::slotGetDevicePar()
{
    for (const DeviceInfoData& d : qAsConst(_devInfoList)) {
        resetDeviceState();
        const QString tag = QString::number(d.index);
        // The name is opened in the encoding it was listed in, so a network
        // scanner with a non-ASCII name opens too.
        QByteArray name = d.name.toUtf8();
        const long opened = OpenDev(name.data());
        if (opened != 0) {
            qCWarning(lcScanner) << "the scanner" << d.name << "did not open:" << opened;
            // A scanner that does not open is reported with the value 0 and the tag "-1", and no
            // current values are sent for it.
            emit signalScannerParInfo(QVariant::fromValue(0L), QStringLiteral("-1"));
            continue;
        }
        long nCapCount = -1;
        QVariantMap current;
        if (GetCapCount(0, nCapCount) == 0 && nCapCount > 0) {
            // Read before any source change, so these are the values the scanner opened with.
            current = readCurrentValues(nCapCount);
            readCapabilities(nCapCount, true);
            emit signalScannerParInfo(QVariant::fromValue(devParMap), tag);
        }
        // One option report per source value: each value may bring options of its own.
        const QStringList sources = listScanMode;
        for (const QString& value : sources) {
            QByteArray capName = capScanMode.toUtf8();
            QByteArray capValue = value.toUtf8();
            // Switching the source option to this value can change which options the device
            // offers, so the count is read again after it.
            SetCapCtrl(nScanModelCap, capName.data(), CAP_TYPE_STRING_LIST, capValue.data());
            nCapCount = -1;
            if (GetCapCount(0, nCapCount) == 0 && nCapCount > 0) {
                readCapabilities(nCapCount, false);
                emit signalScannerParInfo(QVariant::fromValue(devParMap), tag);
            }
        }
        if (!current.isEmpty()) {
            // Sent after all option reports of this scanner.
            emit signalScannerCurrentValues(current, tag);
        }
        CloseDev(d.index);
    }
    // Emitted once after every listed scanner, including those that failed to open.
    emit signalParOver();
}

QMap<int, QStringList> GetScannerInfoThread::getScanPar()
{
    const QString config = currentDeviceInfoData.config;
    QMap<int, QStringList> par;
    const QStringList names =
        DeviceInfoHelper::readValue(config, QStringLiteral("baseorder"), QStringLiteral("order"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const int index =
            IniSettings::toInt(DeviceInfoHelper::readValue(config, QStringLiteral("baseorderindex"), name));
        QString value = DeviceInfoHelper::readValue(config, kImgSet, name);
        QStringList offer = DeviceInfoHelper::readValue(config, QStringLiteral("base"), name)
                                .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // The offer's first field is the type code; a missing offer is treated as a string list
        // (3).
        const int type = offer.isEmpty() ? 3 : IniSettings::toInt(offer.takeFirst());
        if (value.isEmpty() && !offer.isEmpty()) {
            // A range offers its minimum; a list its first value.
            value = type == 1 ? offer.first().section(QLatin1Char(','), 0, 0) : offer.first();
        }
        // Example: an offer of "1;75,600,1" with no stored value gives [name, "1", "75"].
        par.insert(index, QStringList{name, QString::number(type), value});
    }
    return par;
}

void GetScannerInfoThread::loadImageLibrary()
{
    if (m_bImageLibraryTried) {
        return;
    }
    // Marked before loading, so a failed load is not retried for this object.
    m_bImageLibraryTried = true;
    m_bImageLibraryLoaded = m_imageLibraryFolder.isEmpty()
                                ? m_imageHelper.loadImage() == 0
                                : m_imageHelper.loadImageFrom(m_imageLibraryFolder) == 0;
}

void GetScannerInfoThread::slotStartScan()
{
    // On this worker's thread, and only for a scan: a device discovery needs no image library.
    loadImageLibrary();
    // Per-scan state is reset here, before the callbacks of this scan can touch it.
    m_bSaveFailureReported = false;
    m_bStoppedBySaveFailure = false;
    m_bSomethingTold = false;
    m_nSheetsReceived = 0;
    m_emptySheets.clear();
    m_nFilesSaved = 0;
    QByteArray deviceName = currentDeviceInfoData.name.toUtf8();
    const long opened = OpenDev(deviceName.data());
    if (opened != 0) {
        qCWarning(lcScanner) << "the scanner" << currentDeviceInfoData.name << "did not open:" << opened;
        // On a failed open the library is shut down before signalOpenScannerErrorToClose.
        ExitDev();
        emit signalOpenScannerErrorToClose();
        return;
    }
    const QString config = currentDeviceInfoData.config;
    // Both flags start at "1"; setScanOptions writes "0" for each mode it replaces, so afterwards
    // they show which of the two was replaced for this scan.
    DeviceInfoHelper::writeValue(config, kImgSet, QStringLiteral("nIsLineart"), QStringLiteral("1"));
    DeviceInfoHelper::writeValue(config, kImgSet, QStringLiteral("nIsHalftone"), QStringLiteral("1"));
    setScanOptions(getScanPar());

    ScanPageHandOff::Listener listener;
    listener.fileSaved = [this]() {
        ++m_nFilesSaved;
        emit signalPicIsSave();
    };
    listener.stopped = [this](const QString& reason, int pagesSaved) {
        stopAfterSaveFailure(reason, pagesSaved);
    };
    // Created after the options are set and before Scan, so the receive callback finds it for
    // every page of this scan.
    m_pageHandOff =
        std::make_unique<ScanPageHandOff>(m_imageHelper, m_bImageLibraryLoaded, std::move(listener));
    // The static callbacks are handed over as plain function pointers; they reach this object
    // through g_doScanThread.
    Scan(currentDeviceInfoData.index, &GetScannerInfoThread::doScanReceiveCB,
         &GetScannerInfoThread::doScanStatuCB);
    // Every page scanned is saved before the scan is reported over.
    m_pageHandOff.reset();
    // A save failure is told with the sheets to put back. A scan that saved nothing and told
    // nothing gets its own text, without the empty-sheet list. Otherwise only the empty sheets are
    // told.
    if (m_bStoppedBySaveFailure) {
        tell(saveFailureText());
        tellEmptySheets();
    } else if (m_nFilesSaved == 0 && !m_bSomethingTold) {
        tell(tr("The scan ended without image data from the scanner: nothing was saved."));
    } else {
        tellEmptySheets();
    }
    emit signalScanOver();
    // Closed after signalScanOver, by the device index.
    CloseDev(currentDeviceInfoData.index);
}

void GetScannerInfoThread::setScanOptions(const QMap<int, QStringList>& par)
{
    const QString config = currentDeviceInfoData.config;
    QList<int> order = par.keys();
    std::stable_sort(order.begin(), order.end(), [&par](int a, int b) {
        // Sorting the indexes by rank puts source, mode and resolution first; ties keep QMap's
        // ascending index order.
        return setFirstRank(par.value(a).at(0)) < setFirstRank(par.value(b).at(0));
    });
    for (const int index : qAsConst(order)) {
        const QStringList& item = par[index];
        QString value = item.at(2);
        // Line art and halftone are made by the pipeline from a colour or grey scan.
        bool lineart = false;
        bool halftone = false;
        // Black & White and lineart are requested as Color, and halftone as Gray; the matching
        // imgset flag is written as "0" after the option is set.
        if (value == QLatin1String("Black & White") ||
            value.compare(QLatin1String("lineart"), Qt::CaseInsensitive) == 0) {
            value = QStringLiteral("Color");
            lineart = true;
        }
        if (value.compare(QLatin1String("halftone"), Qt::CaseInsensitive) == 0) {
            value = QStringLiteral("Gray");
            halftone = true;
        }
        // Names and values go back in the encoding the library listed them in.
        QByteArray capName = item.at(0).toUtf8();
        QByteArray capValue = value.toUtf8();
        // The stored type code goes back as the capability type; the result is only logged, so a
        // rejected option does not stop the scan.
        const long set = SetCapCtrl(index, capName.data(), IniSettings::toInt(item.at(1)), capValue.data());
        qCDebug(lcScanner) << "option" << index << item.at(0) << "set to" << value << "result" << set;
        if (lineart) {
            DeviceInfoHelper::writeValue(config, kImgSet, QStringLiteral("nIsLineart"), QStringLiteral("0"));
        }
        if (halftone) {
            DeviceInfoHelper::writeValue(config, kImgSet, QStringLiteral("nIsHalftone"), QStringLiteral("0"));
        }
    }
}

// On the pipeline's thread: the feeder stops at once, so the sheets not yet
// scanned stay in the tray, and the user learns where to go on from.
void GetScannerInfoThread::stopAfterSaveFailure(const QString& reason, int pagesSaved)
{
    m_saveFailureReason = reason;
    m_nPagesSavedBeforeFailure = pagesSaved;
    m_bStoppedBySaveFailure = true;
    // Only cancels the scan; the message waits for slotStartScan, which reads the fields set
    // above.
    CancelScan(currentDeviceInfoData.index);
}

void GetScannerInfoThread::tellEmptySheets()
{
    if (m_emptySheets.isEmpty()) {
        return;
    }
    // One text for all of them: a feeder that drops several would otherwise pile up a dialog for each.
    if (m_emptySheets.size() == 1) {
        tell(tr("Sheet %1 gave no image: the scanner ended it before its first line, so nothing of it "
                "was saved. Put it back to scan it again.")
                 .arg(m_emptySheets.first()));
        return;
    }
    QStringList numbers;
    for (const int sheet : qAsConst(m_emptySheets)) {
        numbers << QString::number(sheet);
    }
    // The numbers are joined for the user's locale, for instance "2, 5 and 7" in English.
    tell(tr("Sheets %1 gave no image: the scanner ended them before their first line, so nothing of "
            "them was saved. Put them back to scan them again.")
             .arg(QLocale().createSeparatedList(numbers)));
}

void GetScannerInfoThread::tell(const QString& message)
{
    // Marks that the user heard something, so slotStartScan does not add the nothing-saved text as
    // well.
    m_bSomethingTold = true;
    emit signalScanError(message);
}

QString GetScannerInfoThread::saveFailureText() const
{
    const QString stopped = tr("%1 The scan was stopped. Pages saved before: %2.")
                                .arg(m_saveFailureReason, QString::number(m_nPagesSavedBeforeFailure));
    long fed = 0;
    GetFedSheetCount(currentDeviceInfoData.index, fed);
    // Sheets fed but not saved: with 7 fed and 4 saved before the failure, the text asks for 3 to
    // be put back; zero or fewer adds nothing.
    const long unsaved = fed - m_nPagesSavedBeforeFailure;
    qCWarning(lcScanner) << "sheets fed" << fed << "pages saved" << m_nPagesSavedBeforeFailure;
    if (unsaved <= 0) {
        return stopped;
    }
    return stopped + QLatin1Char(' ') +
           tr("Sheets that went through the feeder without being saved: %1. Put them back to scan them "
              "again.")
               .arg(unsaved);
}

int GetScannerInfoThread::doScanReceiveCB(const unsigned char* const_data, int nSize, int w, int h, int nBpp,
                                          int nDPI)
{
    GetScannerInfoThread* worker = g_doScanThread;
    if (worker) {
        // Every delivery counts as a sheet, empty ones too, so the sheet numbers in messages
        // follow the feeder's order.
        ++worker->m_nSheetsReceived;
    }
    if (nSize <= 0) {
        qCDebug(lcScanner) << "a page without data, size" << nSize;
        if (worker) {
            // Recorded by its 1-based number: a third delivery with no data adds 3.
            worker->m_emptySheets << worker->m_nSheetsReceived;
        }
        return 0;
    }
    if (worker && worker->m_pageHandOff) {
        worker->m_pageHandOff->submit(const_data, nSize, w, h, nBpp, nDPI);
        // Checked after submitting, so the page just delivered is still saved before the feeder
        // stops.
        if (worker->m_bStopAfterPage) {
            // On the worker's own thread, from inside the scan: the feeder
            // stops before its next sheet.
            CancelScan(worker->currentDeviceInfoData.index);
        }
        return 0;
    }
    // Without a worker or a hand-off, the page is processed at once on the calling thread.
    return processImage(const_data, nSize, w, h, nBpp, nDPI);
}

void GetScannerInfoThread::stopAfterPage()
{
    m_bStopAfterPage = true;
}

QString GetScannerInfoThread::statusText(int nStatus)
{
    switch (nStatus) {
    case STATUS_UNSUPPORTED:
        return tr("Unsupported operation");
    case STATUS_CANCELLED:
        return tr("Operation canceled");
    case STATUS_DEVICE_BUSY:
        return tr("The scanner is busy");
    case STATUS_INVAL:
        return tr("Invalid data or parameters");
    case STATUS_EOF:
        return tr("No data available");
    case STATUS_JAMMED:
        return tr("Paper jam in the document feeder");
    case STATUS_NO_DOCS:
        return tr("Out of paper");
    case STATUS_COVER_OPEN:
        return tr("The scanner cover is open");
    case STATUS_IO_ERROR:
        return tr("I/O error");
    case STATUS_NO_MEM:
        return tr("Not enough memory");
    case STATUS_ACCESS_DENIED:
        return tr("Access denied");
    case STATUS_INIT_FAILED:
        return tr("Initialization failed");
    case STATUS_OPEN_FAILED:
        return tr("Open failed");
    case STATUS_CONNECT_FAILED:
        return tr("Connection failed");
    default:
        // An unknown code is shown with its number after the text, separated by a comma.
        return QStringLiteral("%1,%2").arg(tr("Unknown error")).arg(nStatus);
    }
}

int GetScannerInfoThread::doScanStatuCB(int nStatus)
{
    qCWarning(lcScanner) << "the scanner reported status" << nStatus;
    GetScannerInfoThread* worker = g_doScanThread;
    if (worker) {
        // The pages before the status are saved before it is told.
        if (worker->m_pageHandOff) {
            worker->m_pageHandOff->finish();
        }
        // The worker's own cancel after a failed save (that failure was
        // told) or after the page asked for.
        if (nStatus == STATUS_CANCELLED && (worker->m_bStoppedBySaveFailure || worker->m_bStopAfterPage)) {
            // A cancel this worker caused is not shown; any other cancel is told like any other
            // status.
            return 0;
        }
        worker->tell(worker->statusMessage(nStatus));
    }
    return 0;
}

QString GetScannerInfoThread::statusMessage(int nStatus) const
{
    switch (nStatus) {
    case STATUS_PAGE_CUT_SHORT:
        return tr("Sheet %1 was cut short by the scanner: the page saved of it is incomplete.")
            .arg(m_nSheetsReceived);
    case STATUS_SHEET_DROPPED:
        return tr("Sheet %1 was cut short: the scanner reported no more documents in the middle of it. "
                  "The sheet was not saved and the scan was stopped.")
            .arg(m_nSheetsReceived + 1);
    case STATUS_NO_DATA:
        return tr("The scanner stopped sending data: the page being scanned was not saved and the scan was "
                  "stopped. The pages saved before are kept.");
    default:
        return statusText(nStatus);
    }
}

void GetScannerInfoThread::reportSaveFailure(const QString& message)
{
    // Only the first failure of a scan reaches the user; the flag is reset in slotStartScan.
    if (m_bSaveFailureReported) {
        return;
    }
    m_bSaveFailureReported = true;
    tell(message);
}

ScanPagePipeline::Listener GetScannerInfoThread::pageListener()
{
    ScanPagePipeline::Listener listener;
    // Counts files in the same way as the hand-off's listener, for pages processed without one.
    listener.saved = [this]() {
        ++m_nFilesSaved;
        emit signalPicIsSave();
    };
    listener.failed = [this](const QString& message) { reportSaveFailure(message); };
    return listener;
}

int GetScannerInfoThread::processImage(const unsigned char* const_data, int nSize, int w, int h, int nBpp,
                                       int nDPI)
{
    GetScannerInfoThread* worker = g_doScanThread;
    if (!worker) {
        qCWarning(lcScanner) << "a page arrived without a scanner worker; it is not saved";
        return 0;
    }
    // Loads the library here too, since this path can run without slotStartScan.
    worker->loadImageLibrary();
    // A new pipeline per page, run synchronously; its result is this callback's return value.
    ScanPagePipeline pipeline(worker->m_imageHelper, worker->m_bImageLibraryLoaded, worker->pageListener());
    return pipeline.run(const_data, nSize, w, h, nBpp, nDPI);
}

char* GetScannerInfoThread::substrend(const char* str, int n)
{
    if (!str) {
        return nullptr;
    }
    const QByteArray end = ScanOutputFile::ending(QByteArray(str), n);
    char* copy = new char[size_t(end.size()) + 1];
    // Copies the terminating NUL that QByteArray keeps after its data, hence size + 1.
    std::memcpy(copy, end.constData(), size_t(end.size()) + 1);
    return copy;
}
