#pragma once

#include "thread/scanpagepipeline.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Lets the scanner feed the next sheet while the page before it goes through
// the image pipeline. A delivered page is taken into the pipeline at once (the
// scanner library frees its buffer when the callback returns) and processed
// on a thread of the scan's own; the next page waits for it, so one page at
// most is in the pipeline, pages are saved in the order scanned and the memory
// a batch needs does not grow with its length.
class ScanPageHandOff
{
public:
    // Starts the pipeline's thread: before the scan, so that no thread is
    // made while the scanner's own threads come and go.
    ScanPageHandOff();
    // Waits for the page in the pipeline, then ends the thread.
    ~ScanPageHandOff();
    ScanPageHandOff(const ScanPageHandOff&) = delete;
    ScanPageHandOff& operator=(const ScanPageHandOff&) = delete;

    // Waits for the page before, then starts this one. The pipeline is made
    // for the page from the given parts.
    void submit(ImvaraHelper& lib, bool libraryLoaded, const ScanPagePipeline::Listener& listener,
                const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI);
    // Returns when the page handed over last is saved.
    void finish();

private:
    void serve();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::unique_ptr<ScanPagePipeline> m_page; // handed over, not yet done
    bool m_stop = false;
    bool m_threadFailed = false;
    std::thread m_thread;
};
