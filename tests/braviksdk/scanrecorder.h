#pragma once

#include <QByteArray>
#include <QVector>

// Collects what one Scan hands to its callbacks. The library's callbacks
// carry no context, so the recorder of the running scan is process-wide.
class ScanRecorder
{
public:
    struct Page
    {
        QByteArray data;
        int size = 0;
        int width = 0;
        int height = 0;
        int bytesPerPixel = 0;
        int dpi = 0;
    };

    // Runs Scan on the open device and records every page and status. The
    // status callback waits `statusPauseMs` before it returns, which delays
    // the library's sane_cancel that follows it. With cancelOnPage n > 0 the
    // image callback of page n calls CancelScan, as a user's cancel while
    // the page is handed over.
    static ScanRecorder scan(int statusPauseMs = 0, int cancelOnPage = 0);

    QVector<Page> pages;
    QVector<int> statuses;
    int statusPauseMs = 0;
    int cancelOnPage = 0;

private:
    static int onImage(const unsigned char* data, int size, int width, int height, int bytesPerPixel,
                       int dpi);
    static int onStatus(int status);
};
