/*
 * Waits for a closing instance to give up the claim. It watches the connection a knock kept open,
 * reads the answer lines as they arrive and reports their tasks through tasksChanged. When that
 * connection ends, it tries the claim again. tryClaim then takes one of four paths: it takes the
 * claim and emits claimed; it follows a newly closing holder on a fresh connection; it retries
 * every 100 ms while the holder cannot be reached, within kUnreachableBoundMs; or it emits
 * refused.
 */
#include "linstancewaiter.h"

#include "linstancechannel.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstanceWaiter, "ltk.instancewaiter")

namespace {
// How soon the claim is tried again while the holder is out of reach.
constexpr int kRetryMs = 100;
} // namespace

LInstanceWaiter::LInstanceWaiter(const QString& socketPath, int connection, std::function<bool()> claim,
                                 QObject* parent)
    : QObject(parent), m_socketPath(socketPath), m_claim(std::move(claim))
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &LInstanceWaiter::tryClaim);
    // The waiter takes over the connection from here on; endConnection closes it.
    watch(connection);
}

LInstanceWaiter::~LInstanceWaiter()
{
    endConnection();
}

void LInstanceWaiter::watch(int connection)
{
    m_connection = connection;
    m_pending.clear();
    m_notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LInstanceWaiter::readAnswers);
}

void LInstanceWaiter::readAnswers()
{
    char buffer[512];
    bool ended = false;
    for (;;) {
        const ssize_t got = ::read(m_connection, buffer, sizeof(buffer));
        if (got > 0) {
            // Bytes build up until a line feed arrives, so a line split across reads is parsed
            // whole.
            m_pending.append(buffer, int(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            // Nothing more for now, or the end: the holder gave the claim up, or its process ended.
            ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const LInstanceAnswer answer = LInstanceAnswer::parse(m_pending.left(end));
        m_pending.remove(0, end + 1);
        // Only closing answers carry tasks; other lines are read and discarded.
        if (answer.state == LInstanceAnswer::Closing) {
            emit tasksChanged(answer.tasks);
        }
    }
    if (ended) {
        qCDebug(lcInstanceWaiter) << "the closing instance has ended";
        endConnection();
        // A zero-delay timer runs tryClaim after this slot returns, outside the notifier's signal.
        QTimer::singleShot(0, this, &LInstanceWaiter::tryClaim);
    }
}

void LInstanceWaiter::endConnection()
{
    if (m_notifier) {
        // Possibly from the notifier's own signal.
        m_notifier->setEnabled(false);
        // The notifier is deleted later, not at once, because this may run inside its own
        // activated signal.
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_connection >= 0) {
        ::close(m_connection);
        m_connection = -1;
    }
}

void LInstanceWaiter::tryClaim()
{
    if (m_claim()) {
        qCDebug(lcInstanceWaiter) << "the claim is free and taken";
        emit claimed();
        return;
    }
    int connection = -1;
    const LInstanceAnswer answer = LInstanceChannel::knock(m_socketPath, &connection);
    switch (answer.state) {
    case LInstanceAnswer::Closing:
        // Resets the timer so that, if a later holder becomes unreachable, its window starts
        // fresh.
        m_unreachable.invalidate();
        emit tasksChanged(answer.tasks);
        watch(connection);
        return;
    case LInstanceAnswer::Unreached:
        if (!m_unreachable.isValid()) {
            m_unreachable.start();
        }
        // The timer keeps the time of the first failure in a run of failures. Retries therefore
        // continue about every 100 ms until the bound has passed since that first failure.
        if (m_unreachable.elapsed() < kUnreachableBoundMs) {
            m_retry.start();
            return;
        }
        qCWarning(lcInstanceWaiter) << "the instance still holds the claim but cannot be reached";
        break;
    case LInstanceAnswer::Running:
    // An instance that said nothing is treated like one that is running: the claim is refused.
    case LInstanceAnswer::NoAnswer:
        qCDebug(lcInstanceWaiter) << "another start holds the claim now";
        break;
    }
    emit refused();
}
