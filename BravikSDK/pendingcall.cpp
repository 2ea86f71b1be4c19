#include "pendingcall.h"

#include <mutex>

namespace {
// Held only to change or copy the record, never across a backend call.
std::mutex gLock;
PendingCall* gCurrent = nullptr;
} // namespace

PendingCall::PendingCall(const char* call, const char* device)
    : m_call(call), m_device(device ? device : ""), m_since(std::chrono::steady_clock::now())
{
    const std::lock_guard<std::mutex> guard(gLock);
    m_outer = gCurrent;
    gCurrent = this;
}

PendingCall::~PendingCall()
{
    const std::lock_guard<std::mutex> guard(gLock);
    if (gCurrent == this) {
        gCurrent = m_outer;
    }
}

bool PendingCall::current(Record& record)
{
    const std::lock_guard<std::mutex> guard(gLock);
    if (!gCurrent) {
        return false;
    }
    record.call = gCurrent->m_call;
    record.device = gCurrent->m_device;
    record.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           gCurrent->m_since);
    return true;
}
