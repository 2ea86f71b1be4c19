#include "scanpageloop.h"

#include "pendingcall.h"

#include <QLoggingCategory>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {
Q_LOGGING_CATEGORY(lcPageLoop, "braviksdk.pageloop")

// How long one wait for a non-blocking backend lasts before the loop looks
// for a cancel and reads again.
constexpr int kSelectWaitMs = 200;
// The longest pause between two reads that gave no data: a dead connection
// answers at once, and is read a few times a second instead of at a full core.
constexpr std::chrono::milliseconds kLongestBackOff{50};
} // namespace

void ScanPageLoop::attach(SANE_Handle handle, const char* device)
{
    m_handle = handle;
    m_device = device;
}

void ScanPageLoop::detach()
{
    m_handle = nullptr;
    m_device = nullptr;
}

void ScanPageLoop::cancel()
{
    // Only recorded: the scanning thread passes it on to the device itself.
    // SANE backends are not safe for a sane_cancel from one thread while
    // another is inside sane_read on the same handle.
    if (!m_bCancelRequested.exchange(true)) {
        qCDebug(lcPageLoop) << "cancel recorded";
    }
}

void ScanPageLoop::run(DevScanReciveCallback image, ScanResultCallback status, int nDpi, bool oneSheet)
{
    g_DevRecvFun = image;
    m_statusFun = status;
    m_bReported = false;
    m_bNoData = false;
    // A cancel belongs to the scan it was asked during.
    m_bCancelRequested = false;
    m_nSheetsFed = 0;
    if (!m_handle) {
        qCWarning(lcPageLoop) << "scan without an open device";
        reportStatus(SANE_STATUS_INVAL);
        return;
    }
    do_scan(nDpi, oneSheet);
}

void ScanPageLoop::do_scan(int nDpi, bool oneSheet)
{
    PageBuffer page;
    int nPages = 0;
    for (;;) {
        if (cancelRequested()) {
            reportStatus(SANE_STATUS_CANCELLED);
            break;
        }
        SANE_Status status = start();
        qCDebug(lcPageLoop) << "sane_start returns" << status << "for page" << nPages + 1;
        // A sheet the device started is through the feeder, even if a cancel drops it.
        if (status == SANE_STATUS_GOOD && !oneSheet) {
            ++m_nSheetsFed;
        }
        if (cancelRequested()) {
            reportStatus(SANE_STATUS_CANCELLED);
            break;
        }
        if ((status == SANE_STATUS_NO_DOCS && nPages > 0) || status == SANE_STATUS_EOF) {
            break;
        }
        if (status != SANE_STATUS_GOOD) {
            reportStatus(status);
            break;
        }
        // SANE grants the I/O mode of a frame only once it has started.
        prepareIo();
        status = read_it(page, nDpi);
        if (cancelRequested()) {
            // Whatever the device answered after a cancel, the user asked for it.
            reportStatus(SANE_STATUS_CANCELLED);
            break;
        }
        if (m_bNoData) {
            // A device that sends nothing would hang the next sheet's start as well.
            if (status == SANE_STATUS_EOF) {
                ++nPages;
            }
            reportStatus(STATUS_NO_DATA);
            break;
        }
        if (status == SANE_STATUS_NO_DOCS && m_bSheetHadData) {
            // The feeder lost the sheet it was reading: not the end of a batch.
            reportStatus(STATUS_SHEET_DROPPED);
            break;
        }
        if (status == SANE_STATUS_NO_DOCS && nPages > 0) {
            break;
        }
        if (status != SANE_STATUS_GOOD && status != SANE_STATUS_EOF) {
            reportStatus(status);
            break;
        }
        ++nPages;
        if (oneSheet) {
            break;
        }
    }
    {
        const PendingCall call("sane_cancel", m_device);
        sane_cancel(m_handle);
    }
    m_bNonBlocking = false;
    m_nSelectFd = -1;
    qCDebug(lcPageLoop) << "scan ended after" << nPages << "pages";
}

// One sheet: each of its frames up to the last, then the page to the
// callback. EOF for a delivered page; any other status drops it.
SANE_Status ScanPageLoop::read_it(PageBuffer& page, int nDpi)
{
    m_bSheetCut = false;
    m_bSheetHadData = false;
    for (bool first = true;; first = false) {
        SANE_Parameters params;
        SANE_Status status = [this, &params] {
            const PendingCall call("sane_get_parameters", m_device);
            return sane_get_parameters(m_handle, &params);
        }();
        if (status != SANE_STATUS_GOOD) {
            return status;
        }
        qCDebug(lcPageLoop) << "frame of" << params.pixels_per_line << "pixels," << params.bytes_per_line
                            << "bytes per line," << params.lines << "lines, depth" << params.depth << "format"
                            << params.format << (params.last_frame ? "(last)" : "");
        if (params.pixels_per_line < 1 || params.lines < 1) {
            return SANE_STATUS_INVAL;
        }
        status = first ? page.start(params) : page.startNextFrame(params);
        if (status == SANE_STATUS_GOOD) {
            status = readFrame(page);
        }
        if (status != SANE_STATUS_EOF) {
            qCWarning(lcPageLoop) << "page dropped after" << page.frameLines()
                                  << "lines of a frame:" << sane_strstatus(status);
            return status;
        }
        if (params.last_frame) {
            break;
        }
        if (m_bNoData) {
            return SANE_STATUS_IO_ERROR;
        }
        // The next colour frame of the same sheet.
        if (cancelRequested()) {
            return SANE_STATUS_CANCELLED;
        }
        status = start();
        if (status != SANE_STATUS_GOOD) {
            qCWarning(lcPageLoop) << "page dropped: the next frame did not start:" << sane_strstatus(status);
            return status;
        }
        prepareIo();
    }
    page.whitenRest();
    const int height = page.completeLines();
    if (g_DevRecvFun) {
        g_DevRecvFun(page.data(), static_cast<int>(page.rowBytes() * static_cast<size_t>(height)),
                     page.width(), height, page.bytesPerPixel(), nDpi);
    }
    // A sheet that gave part of its lines is worth a word to the user; one
    // that gave none leaves an empty page, which saves nothing.
    if (m_bSheetCut && height > 0 && m_statusFun) {
        m_statusFun(STATUS_PAGE_CUT_SHORT);
    }
    return SANE_STATUS_EOF;
}

// Reads one frame to its end: EOF for a frame that ended, with its data
// complete or cut short by the device; any other status drops the page.
SANE_Status ScanPageLoop::readFrame(PageBuffer& page)
{
    // The frame's bound counts from its last data, whatever the reads answer.
    PendingCall dataWait(BRAVIKSDK_CALL_NO_DATA, m_device, PendingCall::Kind::DataWait);
    m_dataWait = &dataWait;
    m_nEmptyReads = 0;
    const SANE_Status status = readFrameData(page);
    m_dataWait = nullptr;
    return status;
}

SANE_Status ScanPageLoop::readFrameData(PageBuffer& page)
{
    // The reads go to the small chunk and are copied into the page from there:
    // a read straight into the large page would keep the backend's pipe
    // waiting while the kernel writes to memory far from the cache.
    while (!page.isComplete()) {
        if (cancelRequested()) {
            return SANE_STATUS_CANCELLED;
        }
        SANE_Int length = 0;
        const SANE_Status status = readChunk(page.chunk(), page.chunkBytes(), length);
        if (status == SANE_STATUS_EOF) {
            break;
        }
        if (status != SANE_STATUS_GOOD) {
            return status;
        }
        if (length <= 0) {
            // A blocking read that returns nothing: do not ask again at once.
            if (noDataTooLong()) {
                return SANE_STATUS_IO_ERROR;
            }
            backOff();
            continue;
        }
        m_bSheetHadData = true;
        page.append(page.chunk(), static_cast<size_t>(std::min(length, page.chunkBytes())));
    }
    // A device that stops sending once cancelled ends the frame early: that
    // page is not whole.
    if (cancelRequested() && !page.isComplete()) {
        return SANE_STATUS_CANCELLED;
    }
    // The frame's own answer after its data: EOF as a rule; some backends
    // answer an I/O error with no data, which ends the frame as well. A
    // frame whose data is all there stays whole when a cancel meets this read.
    SANE_Int length = 0;
    const SANE_Status last = readChunk(page.chunk(), static_cast<SANE_Int>(page.sourceLineBytes()), length);
    // A device gone silent after the frame's last byte leaves the frame whole.
    if (last == SANE_STATUS_EOF || last == SANE_STATUS_GOOD ||
        (last == SANE_STATUS_IO_ERROR && length == 0) || (cancelRequested() && page.isComplete())) {
        if (!page.isComplete()) {
            qCWarning(lcPageLoop) << "frame ended after" << page.frameLines() << "lines";
            m_bSheetCut = true;
        }
        return SANE_STATUS_EOF;
    }
    return last;
}

SANE_Status ScanPageLoop::start() const
{
    const PendingCall call("sane_start", m_device);
    return sane_start(m_handle);
}

void ScanPageLoop::prepareIo()
{
    m_bNonBlocking = false;
    m_nSelectFd = -1;
    const PendingCall call("sane_set_io_mode", m_device);
    const SANE_Status status = sane_set_io_mode(m_handle, SANE_TRUE);
    qCDebug(lcPageLoop) << "non-blocking I/O request returns" << status;
    if (status != SANE_STATUS_GOOD) {
        return;
    }
    SANE_Int fd = -1;
    if (sane_get_select_fd(m_handle, &fd) == SANE_STATUS_GOOD && fd >= 0) {
        m_bNonBlocking = true;
        m_nSelectFd = fd;
        return;
    }
    // Without a descriptor to wait on, a blocking read waits in the backend
    // instead of in a loop here.
    m_bNonBlocking = sane_set_io_mode(m_handle, SANE_FALSE) != SANE_STATUS_GOOD;
    qCDebug(lcPageLoop) << "no select descriptor; non-blocking I/O stays" << m_bNonBlocking;
}

bool ScanPageLoop::waitForData() const
{
    pollfd descriptor{m_nSelectFd, POLLIN, 0};
    const int ready = poll(&descriptor, 1, kSelectWaitMs);
    if (ready == 0) {
        return false;
    }
    if ((ready > 0 && (descriptor.revents & POLLIN)) || (ready < 0 && errno == EINTR)) {
        return true;
    }
    // A descriptor that reports only a hang-up or an error would wake us at
    // once for ever; the read that follows tells what happened.
    pause();
    return true;
}

void ScanPageLoop::pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// In non-blocking mode a read is issued once the select descriptor says data
// (or the end) is there, and a read without data means "not yet", never an
// answer; a cancel or the bound of a frame without data ends the wait.
SANE_Status ScanPageLoop::readChunk(SANE_Byte* chunk, SANE_Int nMax, SANE_Int& nLength)
{
    for (;;) {
        // A descriptor that woke the wait for nothing (a connection that
        // died reports data for ever) is no reason to read again at once.
        const bool woken = m_nSelectFd < 0 || waitForData();
        nLength = 0;
        const SANE_Status status = [&] {
            const PendingCall call("sane_read", m_device);
            return sane_read(m_handle, chunk, nMax, &nLength);
        }();
        if (status == SANE_STATUS_GOOD && nLength <= 0) {
            ++m_nEmptyReads;
            if (m_dataWait) {
                m_dataWait->answeredEmpty();
            }
        } else {
            m_nEmptyReads = 0;
            if (m_dataWait && nLength > 0) {
                m_dataWait->dataArrived();
            }
        }
        if (status != SANE_STATUS_GOOD || nLength > 0 || !m_bNonBlocking) {
            return status;
        }
        if (cancelRequested()) {
            return SANE_STATUS_CANCELLED;
        }
        if (noDataTooLong()) {
            return SANE_STATUS_IO_ERROR;
        }
        if (woken) {
            backOff();
        }
    }
}

void ScanPageLoop::backOff()
{
    // 1 ms after the first read without data, twice as long after each
    // further one: a backend that is merely between two blocks loses little.
    const int doublings = std::min(m_nEmptyReads > 0 ? m_nEmptyReads - 1 : 0, 6);
    std::this_thread::sleep_for(std::min(std::chrono::milliseconds(1 << doublings), kLongestBackOff));
}

bool ScanPageLoop::noDataTooLong()
{
    if (!m_dataWait || m_dataWait->sinceData() < kNoDataBound) {
        return false;
    }
    if (!m_bNoData) {
        m_bNoData = true;
        qCWarning(lcPageLoop) << "the scanner" << m_device << "sent no data for" << kNoDataBound.count()
                              << "s after" << m_nEmptyReads << "reads without data in a row";
    }
    return true;
}

void ScanPageLoop::reportStatus(int status)
{
    if (m_bReported) {
        return;
    }
    m_bReported = true;
    if (status == STATUS_SHEET_DROPPED) {
        qCWarning(lcPageLoop) << "scan ends: the feeder reported no documents in the middle of a sheet";
    } else if (status == STATUS_NO_DATA) {
        qCWarning(lcPageLoop) << "scan ends: the scanner stopped sending data";
    } else {
        qCWarning(lcPageLoop) << "scan ends with" << status
                              << sane_strstatus(static_cast<SANE_Status>(status));
    }
    if (m_statusFun) {
        m_statusFun(status);
    }
}
