/*
 * Passes scanned pages, one at a time, from the scanner's callback to a worker thread that runs
 * each page's pipeline. submit() copies the page on the caller's thread and parks it in m_page
 * under m_lock. serve() processes it and then clears m_page, which is what finish() and the next
 * submit() wait for. Without a thread, submit() processes each page itself.
 */
#include "scan/scanpagehandoff.h"

#include <QLoggingCategory>

#include <system_error>
#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcHandOff, "paginor.scan.handoff")
}

ScanPageHandOff::ScanPageHandOff(ImvaraHelper& lib, bool libraryLoaded, Listener listener)
    : m_lib(lib), m_bLibraryLoaded(libraryLoaded), m_listener(std::move(listener))
{
    try {
        m_thread = std::thread(&ScanPageHandOff::serve, this);
    } catch (const std::system_error& error) {
        qCWarning(lcHandOff) << "no thread for the image pipeline; pages are saved as they come:"
                             << error.what();
        // From here on submit() runs every page on its caller's thread, and finish() never waits
        // because m_page stays empty.
        m_threadFailed = true;
    }
}

ScanPageHandOff::~ScanPageHandOff()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    // If a page is still pending, serve() processes it before it looks at m_stop, so no page
    // already handed over is dropped.
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::unique_ptr<ScanPageHandOff::Page> ScanPageHandOff::makePage()
{
    auto page = std::make_unique<Page>();
    ScanPagePipeline::Listener listener;
    listener.saved = [this]() {
        if (m_listener.fileSaved) {
            m_listener.fileSaved();
        }
    };
    Page* const target = page.get();
    // The page owns the pipeline that holds this callback, so target outlives it. Only the first
    // message is kept, and that is the one passed to stopped.
    listener.failed = [target](const QString& message) {
        if (target->failure.isEmpty()) {
            target->failure = message;
        }
    };
    // Only one page at a time is in the pipeline, so its pixels always find the store free.
    page->pipeline =
        std::make_unique<ScanPagePipeline>(m_lib, m_bLibraryLoaded, std::move(listener), &m_pixelStore);
    return page;
}

void ScanPageHandOff::submit(const unsigned char* data, int nSize, int w, int h, int nBpp, int nDPI)
{
    // Waiting first keeps pages in scan order and leaves m_pixelStore free for this page.
    finish();
    if (hasStopped()) {
        qCDebug(lcHandOff) << "page of" << w << "x" << h << "not saved: the batch stopped";
        return;
    }
    std::unique_ptr<Page> page = makePage();
    if (!page->pipeline->take(data, nSize, w, h, nBpp, nDPI)) {
        // A false take() with no message means the page had no data; it is skipped without
        // stopping the batch.
        if (!page->failure.isEmpty()) {
            process(*page);
        }
        return;
    }
    if (m_threadFailed) {
        process(*page);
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

// Runs the page's pipeline unless it already failed in take(), and stops
// the batch at the first page with a failure.
void ScanPageHandOff::process(Page& page)
{
    if (page.failure.isEmpty()) {
        page.pipeline->process();
    }
    if (page.failure.isEmpty()) {
        ++m_nPagesSaved;
        return;
    }
    // exchange() makes the stop reported once, even when later pages fail too.
    if (m_bStopped.exchange(true)) {
        return;
    }
    qCWarning(lcHandOff) << "the batch stops after" << m_nPagesSaved << "saved pages";
    if (m_listener.stopped) {
        m_listener.stopped(page.failure, m_nPagesSaved);
    }
}

void ScanPageHandOff::serve()
{
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this]() { return m_page || m_stop; });
        if (!m_page) {
            return;
        }
        Page* const page = m_page.get();
        guard.unlock();
        process(*page);
        guard.lock();
        // Released only once processed: finish() returns when it is gone.
        m_page.reset();
        m_changed.notify_all();
    }
}
