/*
 * Collects the pages and statuses of one Scan through two static callbacks, which reach the
 * recorder through a process-wide pointer that is set only while Scan runs.
 */
#include "scanrecorder.h"

#include "braviksdk.h"

#include <QThread>

namespace {
ScanRecorder* g_running = nullptr;
}

ScanRecorder ScanRecorder::scan(int statusPauseMs, int cancelOnPage)
{
    ScanRecorder recorder;
    recorder.statusPauseMs = statusPauseMs;
    recorder.cancelOnPage = cancelOnPage;
    g_running = &recorder;
    // The callbacks dereference g_running, so it must be set before this call and must not be
    // cleared until the call returns.
    const long result = Scan(0, &ScanRecorder::onImage, &ScanRecorder::onStatus);
    g_running = nullptr;
    if (result != 0) {
        // A failing result is recorded as a status, e.g. 4 becomes -1004.
        recorder.statuses.append(-1000 - static_cast<int>(result));
    }
    return recorder;
}

int ScanRecorder::onImage(const unsigned char* data, int size, int width, int height, int bytesPerPixel,
                          int dpi)
{
    Page page;
    // Copying every byte the size names lets AddressSanitizer check that the
    // buffer really holds them.
    page.data = QByteArray(reinterpret_cast<const char*>(data), size);
    page.size = size;
    page.width = width;
    page.height = height;
    page.bytesPerPixel = bytesPerPixel;
    page.dpi = dpi;
    g_running->pages.append(page);
    // After the append, the size is the 1-based page number, so cancelOnPage 0 never matches.
    if (g_running->pages.size() == g_running->cancelOnPage) {
        CancelScan(0);
    }
    return 0;
}

int ScanRecorder::onStatus(int status)
{
    g_running->statuses.append(status);
    QThread::msleep(static_cast<unsigned long>(g_running->statusPauseMs));
    return 0;
}
