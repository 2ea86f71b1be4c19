#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace morvik {

// The time a capture judges frames by: when the newest frame came, and how
// long a capture waits for a frame. The library keeps the steady clock; its
// own tests put a clock of theirs in its place, so that the age of a frame and
// the end of a wait are theirs to set rather than the machine's speed.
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

    // The steady clock the library runs on.
    static CaptureClock& steady();
};

} // namespace morvik
