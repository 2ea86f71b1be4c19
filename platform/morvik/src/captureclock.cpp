/*
 * Gives the library's default clock: one shared instance whose time is std::chrono::steady_clock
 * and whose wait is a plain condition-variable wait.
 */
#include "captureclock.h"

namespace morvik {

namespace {

class SteadyClock : public CaptureClock
{
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }

    bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) override
    {
        return wake.wait_until(lock, deadline, ready);
    }
};

} // namespace

CaptureClock& CaptureClock::steady()
{
    static SteadyClock clock;
    return clock;
}

} // namespace morvik
