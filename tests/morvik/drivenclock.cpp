/*
 * Keeps one process-wide time that moves only through advance, under a mutex that now also takes.
 * waitUntil checks ready in 10 ms real-time slices and stops once it holds, once the driven time
 * reaches the deadline, or once the real guard expires.
 */
#include "drivenclock.h"

#include "testwait.h"

#include <QDeadlineTimer>

DrivenClock& DrivenClock::instance()
{
    static DrivenClock clock;
    return clock;
}

DrivenClock::TimePoint DrivenClock::now()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_now;
}

void DrivenClock::advance(std::chrono::milliseconds step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now += step;
}

bool DrivenClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                            TimePoint deadline, const std::function<bool()>& ready)
{
    const QDeadlineTimer guard(PAGINOR_GUARD_MS);
    while (!ready() && now() < deadline && !guard.hasExpired())
        wake.wait_for(lock, std::chrono::milliseconds(10));
    return ready();
}
