#pragma once

#include "captureclock.h"

#include <chrono>
#include <mutex>

// The camera library's capture clock in the tests: it stands still until the
// test moves it. A frame is as old as the test makes it, and a capture's wait
// for a frame ends on the frame, or when the test moves the clock past its
// end, never because the machine was slow.
class DrivenClock : public morvik::CaptureClock
{
public:
    static DrivenClock& instance();

    TimePoint now() override;
    void advance(std::chrono::milliseconds step);

    // The session's wake-ups and the moves of the clock are looked at in
    // short steps; past the suites' hang guard the wait gives up.
    bool waitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                   const std::function<bool()>& ready) override;

private:
    DrivenClock() = default;

    std::mutex m_mutex;
    TimePoint m_now = std::chrono::steady_clock::now();
};
