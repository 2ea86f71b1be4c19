/*
 * Processes one handed-over scan page at a time on a worker thread. submit, finish and the worker
 * share m_page and m_stop under one mutex and announce each change through one condition variable.
 * When the thread cannot be started, each page is processed on the caller's thread instead.
 */
#include "thread/scanpagehandoff.h"

#include <QDebug>

#include <system_error>
#include <utility>

ScanPageHandOff::ScanPageHandOff()
{
    try {
        m_thread = std::thread(&ScanPageHandOff::serve, this);
    } catch (const std::system_error& error) {
        qWarning() << "no thread for the image pipeline; pages are saved as they come:" << error.what();
        m_threadFailed = true;
    }
}

ScanPageHandOff::~ScanPageHandOff()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    // Not joinable when the thread never started.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ScanPageHandOff::submit(ImvaraHelper& lib, bool libraryLoaded,
                             const ScanPagePipeline::Listener& listener, const unsigned char* data, int nSize,
                             int w, int h, int nBpp, int nDPI)
{
    // Waiting first keeps at most one page in m_page, so an unprocessed page is never replaced.
    finish();
    auto page = std::make_unique<ScanPagePipeline>(lib, libraryLoaded, listener);
    // take reads the scanner's buffer now, while it is still valid; a page it refuses goes no
    // further.
    if (!page->take(data, nSize, w, h, nBpp, nDPI)) {
        return;
    }
    if (m_threadFailed) {
        page->process();
        return;
    }
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_page = std::move(page);
    }
    m_changed.notify_all();
}

void ScanPageHandOff::finish()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait(guard, [this]() { return !m_page; });
}

void ScanPageHandOff::serve()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this]() { return m_page || m_stop; });
        // A page still pending is processed even when m_stop is set; the loop ends only when both
        // are gone.
        if (!m_page) {
            return;
        }
        ScanPagePipeline* const page = m_page.get();
        // Unlocked while processing, so finish and the destructor can take the lock and wait
        // meanwhile.
        guard.unlock();
        page->process();
        guard.lock();
        // Released only once processed: finish() returns when it is gone.
        m_page.reset();
        m_changed.notify_all();
    }
}
