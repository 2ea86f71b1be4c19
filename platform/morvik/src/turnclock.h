#pragma once

#include "captureclock.h"

#include <atomic>
#include <cstdint>

namespace morvik {

// The time of a camera whose frames the library makes itself (a virtual
// camera): such a camera is never late on its own account, and a slow machine
// only makes each turn of the video's thread take longer. So this clock counts
// the thread's turns, each standing for the longest a turn waits for a frame,
// and a capture finds the same frames fresh, stale or missing however fast the
// machine runs.
class TurnClock : public CaptureClock
{
public:
    TimePoint now() override;

    // Ends on ready() or when the turns reach deadline; the video's thread
    // wakes the wait at the end of every turn.
    bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) override;

    void turnEnded(std::chrono::milliseconds turn) override;

private:
    const TimePoint m_start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> m_elapsedMs{0};
};

} // namespace morvik
