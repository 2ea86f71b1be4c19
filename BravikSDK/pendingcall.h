#pragma once

#include <chrono>
#include <string>

// The SANE call the library is inside now, on whichever thread makes it. A
// backend call may never return (a scanner that locks up, a network scanner
// gone in the middle of a page): whoever waits for a worker inside one can
// ask which call of which device it is and for how long it has not returned,
// without waiting for the backend itself.
//
// A PendingCall lives for one SANE call, made on the stack around it; the
// texts it is given stay valid until it ends. One call is recorded at a time,
// as the library serves one worker at a time.
class PendingCall
{
public:
    PendingCall(const char* call, const char* device);
    ~PendingCall();
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    struct Record
    {
        std::string call;
        std::string device;
        std::chrono::milliseconds elapsed{0};
    };
    // The call under way, false when none is. Never waits for a backend.
    static bool current(Record& record);

private:
    const char* m_call;
    const char* m_device;
    std::chrono::steady_clock::time_point m_since;
    // The record this one covers, back in place when this one ends.
    PendingCall* m_outer = nullptr;
};
