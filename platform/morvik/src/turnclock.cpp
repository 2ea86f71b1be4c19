/*
 * Virtual time moves only when turnEnded adds a turn's length to the fixed start, so waits compare
 * deadlines against counted turns, not against the wall clock.
 */
#include "turnclock.h"

namespace morvik {

CaptureClock::TimePoint TurnClock::now()
{
    return m_start + std::chrono::milliseconds(m_elapsedMs.load());
}

bool TurnClock::waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                          TimePoint deadline, const std::function<bool()>& ready)
{
    wake.wait(lock, [&] { return ready() || now() >= deadline; });
    return ready();
}

void TurnClock::turnEnded(std::chrono::milliseconds turn)
{
    m_elapsedMs += turn.count();
}

} // namespace morvik
