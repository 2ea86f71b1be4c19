/*
 * Keeps a stack of records through gCurrent: a PendingCall links to the one it covers and takes
 * its place when built, then puts it back when it ends. current() walks from the innermost record
 * to the nearest data wait. It tells that wait when the wait is the innermost record or a call
 * under it answered empty, and otherwise the innermost call. Every access holds gLock.
 */
#include "pendingcall.h"

#include <mutex>

namespace {
// Held only to change or copy the record, never across a backend call.
std::mutex gLock;
PendingCall* gCurrent = nullptr;
} // namespace

PendingCall::PendingCall(const char* call, const char* device, Kind kind)
    : m_call(call), m_device(device ? device : ""), m_kind(kind), m_since(std::chrono::steady_clock::now())
{
    const std::lock_guard<std::mutex> guard(gLock);
    m_outer = gCurrent;
    gCurrent = this;
}

PendingCall::~PendingCall()
{
    const std::lock_guard<std::mutex> guard(gLock);
    // Only the innermost record unlinks itself; one ending out of order leaves gCurrent untouched.
    if (gCurrent == this) {
        gCurrent = m_outer;
    }
}

void PendingCall::dataArrived()
{
    const std::lock_guard<std::mutex> guard(gLock);
    m_since = std::chrono::steady_clock::now();
    m_bAnsweredEmpty = false;
}

void PendingCall::answeredEmpty()
{
    const std::lock_guard<std::mutex> guard(gLock);
    m_bAnsweredEmpty = true;
}

std::chrono::milliseconds PendingCall::sinceData() const
{
    const std::lock_guard<std::mutex> guard(gLock);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_since);
}

bool PendingCall::current(Record& record)
{
    const std::lock_guard<std::mutex> guard(gLock);
    if (!gCurrent) {
        return false;
    }
    const PendingCall* told = gCurrent;
    for (const PendingCall* wait = gCurrent; wait; wait = wait->m_outer) {
        if (wait->m_kind == Kind::DataWait) {
            // For example, a sane_read under a data wait that never answered empty is told with
            // its own elapsed time. After one empty answer, the wait's time since its last data is
            // told.
            if (wait == gCurrent || wait->m_bAnsweredEmpty) {
                told = wait;
            }
            break;
        }
    }
    record.call = told->m_call;
    record.device = told->m_device;
    record.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           told->m_since);
    return true;
}
