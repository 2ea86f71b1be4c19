#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace morvik {

// The time a capture judges frames by: when the newest frame came, and how
// long a capture waits for a frame. A real camera's video runs on the steady
// clock, a virtual camera's on the turns of its thread (TurnClock); the
// library's own tests may put a clock of theirs in place of both, so that the
// age of a frame and the end of a wait are theirs to set rather than the
// machine's speed.
class CaptureClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~CaptureClock() = default;

    virtual TimePoint now() = 0;

    // Waits on wake, with lock held, until ready() holds or the clock reaches
    // deadline; whether ready() holds at the end.
    virtual bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock,
                           TimePoint deadline, const std::function<bool()>& ready) = 0;

    // The video's thread ended one turn, in which it waited at most turn for a
    // frame; called with the lock of the waits held, and the waits are woken
    // after it. Only a clock that counts turns moves on it.
    virtual void turnEnded(std::chrono::milliseconds turn) { (void)turn; }

    // The steady clock the library runs on.
    static CaptureClock& steady();
};

} // namespace morvik
