#pragma once

#include "braviksdk.h"
#include "pagebuffer.h"

#include <sane/sane.h>

#include <atomic>
#include <mutex>

// The page loop of one Scan, and the one way into it from other threads: a
// cancel. The loop acquires one sheet after another from the open device and
// hands each whole page to the image callback; a sheet of a three-pass
// scanner is gathered from its three colour frames first.
//
// A cancel may come from any thread at any moment, a callback of the running
// scan included. It is recorded, so the loop ends before its next sane_start
// whatever the device answers, and it reaches the device (sane_cancel) only
// while a frame is being acquired, on the handle the loop runs on. The
// handle is guarded: closing the device waits for a cancel in progress, and a
// cancel never touches a handle that was closed. No lock is held while the
// device reads.
class ScanPageLoop
{
public:
    ScanPageLoop() = default;
    ScanPageLoop(const ScanPageLoop&) = delete;
    ScanPageLoop& operator=(const ScanPageLoop&) = delete;

    // The device the next scans run on; null when it is closed.
    void attach(SANE_Handle handle);
    // Forgets the handle, after any cancel that is reaching it.
    void detach();

    // Runs the loop on the attached device. oneSheet: a flatbed, or a device
    // without a feeder, gives one page.
    void run(DevScanReciveCallback image, ScanResultCallback status, int nDpi, bool oneSheet);
    // From any thread.
    void cancel();
    // The sheets of a feeder that the last run started: those the device took in, delivered or not.
    int sheetsFed() const { return m_nSheetsFed.load(); }

private:
    enum class Phase
    {
        Idle,     // no scan, or between the sheets of one
        Acquiring // from sane_start to the end of the sheet's last frame
    };

    void do_scan(int nDpi, bool oneSheet);
    SANE_Status read_it(PageBuffer& page, int nDpi);
    SANE_Status readFrame(PageBuffer& page);
    bool enterAcquiring();
    void leaveAcquiring();
    bool cancelRequested() const { return m_bCancelRequested.load(); }
    void prepareIo();
    void waitForData() const;
    static void pause();
    SANE_Status readChunk(SANE_Byte* chunk, SANE_Int nMax, SANE_Int& nLength) const;
    void reportStatus(SANE_Status status);

    std::mutex m_lock; // guards m_handle and m_phase against a cancel
    SANE_Handle m_handle = nullptr;
    Phase m_phase = Phase::Idle;
    std::atomic<bool> m_bCancelRequested{false};
    std::atomic<int> m_nSheetsFed{0};

    // Of the running scan, on its own thread only.
    DevScanReciveCallback g_DevRecvFun = nullptr;
    ScanResultCallback m_statusFun = nullptr;
    bool m_bReported = false;
    // I/O of the running frame: whether reads may come back empty, and a
    // select descriptor to wait on while the backend has no data yet, or -1.
    bool m_bNonBlocking = false;
    int m_nSelectFd = -1;
};
