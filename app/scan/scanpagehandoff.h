#pragma once

#include "imvarahelper/imvarahelper.h"
#include "scan/scanpagepipeline.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The pages of one scan on their way into the image pipeline, which runs on
// a thread of the scan's own while the scanner feeds the next sheet. A
// delivered page is taken into the pipeline at once (the scanner library
// frees its buffer when the callback returns); the next page waits for it,
// so one page at most is in the pipeline, pages are saved in the order
// scanned and the memory a batch needs does not grow with its length.
//
// The first page that cannot be saved stops the batch: it is told once, with
// the number of pages saved before it, and no later page is saved, so the
// files in the scan folder are always the first sheets of the batch.
class ScanPageHandOff
{
public:
    struct Listener
    {
        std::function<void()> fileSaved; // one file reached the scan folder
        // The batch stops at a page that was not saved: the user's text of
        // what went wrong, and the pages saved whole before that page.
        std::function<void(const QString& reason, int pagesSaved)> stopped;
    };

    // Starts the pipeline's thread: before the scan, so that no thread is
    // made while the scanner's own threads come and go.
    ScanPageHandOff(ImvaraHelper& lib, bool libraryLoaded, Listener listener);
    // Waits for the page in the pipeline, then ends the thread.
    ~ScanPageHandOff();
    ScanPageHandOff(const ScanPageHandOff&) = delete;
    ScanPageHandOff& operator=(const ScanPageHandOff&) = delete;

    // Waits for the page before, then starts this one; a page that comes
    // after the batch stopped is not saved.
    void submit(const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI);
    // Returns when the page handed over last is done.
    void finish();
    bool hasStopped() const { return m_bStopped.load(); }

private:
    struct Page
    {
        std::unique_ptr<ScanPagePipeline> pipeline;
        QString failure; // the first failure of the page; empty while none
    };

    std::unique_ptr<Page> makePage();
    void process(Page& page);
    void serve();

    ImvaraHelper& m_lib;
    bool m_bLibraryLoaded;
    Listener m_listener;
    std::atomic<bool> m_bStopped{false};
    int m_nPagesSaved = 0; // on the thread that processes pages

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::unique_ptr<Page> m_page; // handed over, not yet done
    // The pixels of the page in the pipeline, when it is saved as scanned;
    // one buffer for all pages of the batch.
    PageMemory::Pixels m_pixelStore;
    bool m_stop = false;
    bool m_threadFailed = false;
    std::thread m_thread;
};
