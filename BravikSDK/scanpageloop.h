#pragma once

#include "braviksdk.h"
#include "pagebuffer.h"

#include <sane/sane.h>

#include <atomic>
#include <chrono>

class PendingCall;

// The page loop of one Scan, and the one way into it from other threads: a
// cancel. The loop acquires one sheet after another from the open device and
// hands each whole page to the image callback; a sheet of a three-pass
// scanner is gathered from its three colour frames first.
//
// A cancel may come from any thread at any moment, a callback of the running
// scan included. It is only recorded; the loop sees it between two reads
// (the reads are non-blocking where the backend allows, so a wait for data
// ends within a fraction of a second), stops before its next sane_start and
// calls sane_cancel itself, on the thread that runs the scan. So no other
// thread ever touches the handle while the backend reads from it, and a
// cancel never reaches a handle that was closed.
//
// A device that answers every read and sends nothing (a network scanner whose
// connection died answers at once, a silent one after each wait) ends the
// page once it has sent no data for kNoDataBound: the page is dropped and the
// scan ends with STATUS_NO_DATA. Reads without data are spaced out, so such a
// device does not keep a core busy meanwhile.
class ScanPageLoop
{
public:
    // Long enough for a slow scanner to warm its lamp or feed a sheet in the
    // middle of a page; a window that is closed meanwhile does not wait for
    // it (the program's own bound is shorter).
    static constexpr std::chrono::seconds kNoDataBound{60};

    ScanPageLoop() = default;
    ScanPageLoop(const ScanPageLoop&) = delete;
    ScanPageLoop& operator=(const ScanPageLoop&) = delete;

    // The device the next scans run on, and the name it was opened by (kept
    // by the caller while attached); null when it is closed. On the thread
    // that scans.
    void attach(SANE_Handle handle, const char* device);
    void detach();

    // Runs the loop on the attached device. oneSheet: a flatbed, or a device
    // without a feeder, gives one page.
    void run(DevScanReciveCallback image, ScanResultCallback status, int nDpi, bool oneSheet);
    // From any thread.
    void cancel();
    // The sheets of a feeder that the last run started: those the device took in, delivered or not.
    int sheetsFed() const { return m_nSheetsFed.load(); }

private:
    void do_scan(int nDpi, bool oneSheet);
    SANE_Status read_it(PageBuffer& page, int nDpi);
    SANE_Status readFrame(PageBuffer& page);
    SANE_Status readFrameData(PageBuffer& page);
    SANE_Status start() const;
    bool cancelRequested() const { return m_bCancelRequested.load(); }
    void prepareIo();
    // False when the wait ended without the descriptor waking it.
    bool waitForData() const;
    static void pause();
    SANE_Status readChunk(SANE_Byte* chunk, SANE_Int nMax, SANE_Int& nLength);
    // After a read without data: waits the longer, the more such reads came in a row.
    void backOff();
    // The page being read had no data for kNoDataBound: the scan ends.
    bool noDataTooLong();
    // A status that ends the scan (a SANE status or one of the library's own), told once.
    void reportStatus(int status);

    SANE_Handle m_handle = nullptr;
    const char* m_device = nullptr;
    std::atomic<bool> m_bCancelRequested{false};
    std::atomic<int> m_nSheetsFed{0};

    // Of the running scan, on its own thread only.
    DevScanReciveCallback g_DevRecvFun = nullptr;
    ScanResultCallback m_statusFun = nullptr;
    bool m_bReported = false;
    // Of the sheet being read: a frame of it ended before its last line, and
    // some of its data arrived.
    bool m_bSheetCut = false;
    bool m_bSheetHadData = false;
    // The frame being read: its data wait, and the reads in a row that gave no data.
    PendingCall* m_dataWait = nullptr;
    int m_nEmptyReads = 0;
    // The running scan ended because its device sent no data for the bound.
    bool m_bNoData = false;
    // I/O of the running frame: whether reads may come back empty, and a
    // select descriptor to wait on while the backend has no data yet, or -1.
    bool m_bNonBlocking = false;
    int m_nSelectFd = -1;
};
