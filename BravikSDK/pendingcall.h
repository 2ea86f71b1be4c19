#pragma once

#include <chrono>
#include <string>

// The SANE call the library is inside now, on whichever thread makes it. A
// backend call may never return (a scanner that locks up, a network scanner
// gone in the middle of a page): whoever waits for a worker inside one can
// ask which call of which device it is and for how long it has not returned,
// without waiting for the backend itself.
//
// A device can also answer every call and still send nothing (a network
// scanner whose connection died answers each read at once without data, a
// silent one after each wait): the reads of a page are covered by a data
// wait, which counts from the last data the device sent. Once a call under
// it came back without data, or while no call is under way, the data wait is
// what current() tells; a call that itself does not return stays the answer.
//
// A PendingCall lives for one SANE call (or one data wait), made on the stack
// around it; the texts it is given stay valid until it ends. One call is
// recorded at a time, as the library serves one worker at a time.
class PendingCall
{
public:
    enum class Kind
    {
        Call,
        DataWait
    };

    PendingCall(const char* call, const char* device, Kind kind = Kind::Call);
    ~PendingCall();
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    // Of a data wait, on its own thread: data arrived (the wait counts anew
    // from now), or a call under it came back without any.
    void dataArrived();
    void answeredEmpty();
    // How long a data wait has had no data.
    std::chrono::milliseconds sinceData() const;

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
    const Kind m_kind;
    std::chrono::steady_clock::time_point m_since;
    // Of a data wait: a call under it came back without data since the last data.
    bool m_bAnsweredEmpty = false;
    // The record this one covers, back in place when this one ends.
    PendingCall* m_outer = nullptr;
};
