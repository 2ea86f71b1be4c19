// The scanner library's interface (braviksdk.h) for the program, the library
// itself loaded from the program's folder on the first call: the library and
// what it brings (SANE, libusb, libudev and theirs) stay out of the program's
// start, and the first call comes from the device discovery's thread.
// Without the library every call fails and reads nothing: no scanner is
// listed. The library's status-callback variable stays its own; the program
// gets the status through the callback it passes to Scan.
#include "helper/lazymodule.h"

#include <braviksdk.h>

#include <atomic>

namespace {

// What a call answers when the library is missing: the library's own "initialisation failed".
constexpr long kNoLibrary = STATUS_INIT_FAILED;

LazyModule& scannerLibrary()
{
    static LazyModule library("BravikSDK");
    return library;
}

using PendingCallFunction = long (*)(char*, char*, long&);
std::atomic<PendingCallFunction> gPendingCall{nullptr};

// Bound with the first entry, on the worker that loads the library: the
// question of the call under way comes from the GUI thread while a worker may
// be inside a backend, when neither loading the library nor asking the
// dynamic linker may be risked there.
void bindPendingCall()
{
    static const bool bound = [] {
        gPendingCall = scannerLibrary().entry<PendingCallFunction>("GetPendingCall");
        return true;
    }();
    Q_UNUSED(bound)
}

template <typename F> F entry(const char* name)
{
    bindPendingCall();
    return scannerLibrary().entry<F>(name);
}

// The failure without the library, each number it would have read set to 0.
template <typename... Numbers> long noLibrary(Numbers&... numbers)
{
    ((numbers = 0), ...);
    return kNoLibrary;
}

// The same for the texts it would have copied: each left empty.
template <typename... Texts> long noText(Texts*... texts)
{
    ((texts ? void(*texts = '\0') : void()), ...);
    return kNoLibrary;
}

} // namespace

long Init(void)
{
    static const auto call = entry<long (*)()>("Init");
    return call ? call() : noLibrary();
}

long GetDevCount(long& nDevCount)
{
    static const auto call = entry<long (*)(long&)>("GetDevCount");
    return call ? call(nDevCount) : noLibrary(nDevCount);
}

long GetDevName(long nDevIndex, char* szDevKanas, char* szDevVendor, char* szDevModel, char* szDevType)
{
    static const auto call = entry<long (*)(long, char*, char*, char*, char*)>("GetDevName");
    return call ? call(nDevIndex, szDevKanas, szDevVendor, szDevModel, szDevType)
                : noText(szDevKanas, szDevVendor, szDevModel, szDevType);
}

long OpenDev(char* name)
{
    static const auto call = entry<long (*)(char*)>("OpenDev");
    return call ? call(name) : noLibrary();
}

long GetCapCount(long nDevIndex, long& nCapCount)
{
    static const auto call = entry<long (*)(long, long&)>("GetCapCount");
    return call ? call(nDevIndex, nCapCount) : noLibrary(nCapCount);
}

long GetCapInfo(long nDevIndex, long nCapIndex, char* szCapName, long& nCapType, void** szData)
{
    static const auto call = entry<long (*)(long, long, char*, long&, void**)>("GetCapInfo");
    if (call) {
        return call(nDevIndex, nCapIndex, szCapName, nCapType, szData);
    }
    if (szData) {
        *szData = nullptr;
    }
    noText(szCapName);
    return noLibrary(nCapType);
}

long GetCapValue(long nDevIndex, long nCapIndex, char* szValue)
{
    static const auto call = entry<long (*)(long, long, char*)>("GetCapValue");
    return call ? call(nDevIndex, nCapIndex, szValue) : noText(szValue);
}

long AnalysisStringCapDataCount(long nCapType, void* szData, long& nCount)
{
    static const auto call = entry<long (*)(long, void*, long&)>("AnalysisStringCapDataCount");
    return call ? call(nCapType, szData, nCount) : noLibrary(nCount);
}

long AnalysisStringCapData(long nCapType, char* szData)
{
    static const auto call = entry<long (*)(long, char*)>("AnalysisStringCapData");
    return call ? call(nCapType, szData) : noText(szData);
}

long AnalysisWordCapDataCount(long nCapType, void* szData, long& nCapDataCount)
{
    static const auto call = entry<long (*)(long, void*, long&)>("AnalysisWordCapDataCount");
    return call ? call(nCapType, szData, nCapDataCount) : noLibrary(nCapDataCount);
}

long AnalysisWordCapData(long nCapType, long& nCapData)
{
    static const auto call = entry<long (*)(long, long&)>("AnalysisWordCapData");
    return call ? call(nCapType, nCapData) : noLibrary(nCapData);
}

long AnalysisRangeCapData(long nCapType, void* szData, long& nMin, long& nMax, long& nQuant)
{
    static const auto call = entry<long (*)(long, void*, long&, long&, long&)>("AnalysisRangeCapData");
    return call ? call(nCapType, szData, nMin, nMax, nQuant) : noLibrary(nMin, nMax, nQuant);
}

long SetCapCtrl(long capIndex, char* capName, int capType, char* capValue)
{
    static const auto call = entry<long (*)(long, char*, int, char*)>("SetCapCtrl");
    return call ? call(capIndex, capName, capType, capValue) : noLibrary();
}

long Scan(long nDevIndex, DevScanReciveCallback DevRecvFun, ScanResultCallback ScanResultFun)
{
    static const auto call = entry<long (*)(long, DevScanReciveCallback, ScanResultCallback)>("Scan");
    return call ? call(nDevIndex, DevRecvFun, ScanResultFun) : noLibrary();
}

long CancelScan(long nDevIndex)
{
    static const auto call = entry<long (*)(long)>("CancelScan");
    return call ? call(nDevIndex) : noLibrary();
}

long GetFedSheetCount(long nDevIndex, long& nCount)
{
    static const auto call = entry<long (*)(long, long&)>("GetFedSheetCount");
    return call ? call(nDevIndex, nCount) : noLibrary(nCount);
}

long CloseDev(long nDevIndex)
{
    static const auto call = entry<long (*)(long)>("CloseDev");
    return call ? call(nDevIndex) : noLibrary();
}

long ExitDev(void)
{
    static const auto call = entry<long (*)()>("ExitDev");
    return call ? call() : noLibrary();
}

// Never loads the library: before any other call no worker can be inside it.
long GetPendingCall(char* szDevName, char* szCall, long& nElapsedMs)
{
    const PendingCallFunction call = gPendingCall.load();
    if (call) {
        return call(szDevName, szCall, nElapsedMs);
    }
    noText(szDevName, szCall);
    nElapsedMs = 0;
    return STATUS_EOF;
}
