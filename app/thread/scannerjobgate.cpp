#include "thread/scannerjobgate.h"

#include <QLoggingCategory>
#include <QThread>

namespace {
Q_LOGGING_CATEGORY(lcGate, "paginor.scanner.gate")
} // namespace

ScannerJobGate::ScannerJobGate(QObject* parent) : QObject(parent) {}

ScannerJobGate* ScannerJobGate::instance()
{
    // Lives as long as the process; its jobs are dropped with their contexts.
    static ScannerJobGate* const gate = new ScannerJobGate;
    return gate;
}

void ScannerJobGate::hold(QThread* thread)
{
    m_holder = thread;
    connect(
        thread, &QThread::finished, this, [this, thread]() { threadFinished(thread); }, Qt::QueuedConnection);
}

bool ScannerJobGate::isHeld() const
{
    return m_holder && !m_holder->isFinished();
}

void ScannerJobGate::whenFree(QObject* context, std::function<void()> job)
{
    if (!isHeld() && m_waiting.isEmpty()) {
        job();
        return;
    }
    qCDebug(lcGate) << "the scanner library is in use; a job waits for it";
    m_waiting.append({context, std::move(job)});
}

void ScannerJobGate::threadFinished(QThread* thread)
{
    if (m_holder == thread) {
        m_holder = nullptr;
    }
    runWaiting();
}

void ScannerJobGate::runWaiting()
{
    // A job may take the library again: the ones after it wait on.
    while (!isHeld() && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        if (next.context) {
            next.job();
        }
    }
}
