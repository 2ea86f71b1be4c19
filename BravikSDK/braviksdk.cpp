/*
 * Exports the library's C functions, and each one forwards its arguments to the single CSaneSDDK
 * object. Where that object serves only the one open device, the device index is dropped. A caller
 * runs Init, then GetDevCount and OpenDev, then GetCapCount before the capability readers, setters
 * and Scan, and runs CloseDev and ExitDev last. GetPendingCall is the one function that reads
 * PendingCall instead of the session object, so it can be asked from another thread while a SANE
 * call is running.
 */
#include "braviksdk.h"

#include "csanesddk.h"
#include "pendingcall.h"
#include "sanevalues.h"

// The library serves one SANE session and one open device at a time; every
// exported function forwards to this object.
CSaneSDDK g_saneSDK;

// Scan stores its status callback here before the page loop starts.
ScanResultCallback g_ScanResultFun = nullptr;

extern "C" {

long Init(void)
{
    return g_saneSDK.Init();
}

long GetDevCount(long& nDevCount)
{
    return g_saneSDK.GetDevCount(nDevCount);
}

long GetDevName(long nDevIndex, char* szDevKanas, char* szDevVendor, char* szDevModel, char* szDevType)
{
    return g_saneSDK.GetDevName(nDevIndex, szDevKanas, szDevVendor, szDevModel, szDevType);
}

long OpenDev(char* name)
{
    return g_saneSDK.OpenDev(name);
}

long GetCapCount([[maybe_unused]] long nDevIndex, long& nCapCount)
{
    return g_saneSDK.GetCapCount(nCapCount);
}

long GetCapInfo([[maybe_unused]] long nDevIndex, long nCapIndex, char* szCapName, long& nCapType,
                void** szData)
{
    return g_saneSDK.GetCapInfo(nCapIndex, szCapName, nCapType, szData);
}

long AnalysisStringCapDataCount([[maybe_unused]] long nCapType, void* szData, long& nCount)
{
    return g_saneSDK.AnalysisStringCapDataCount(szData, nCount);
}

long AnalysisStringCapData(long nCapType, char* szData)
{
    return g_saneSDK.AnalysisStringCapData(nCapType, szData);
}

long AnalysisWordCapDataCount([[maybe_unused]] long nCapType, void* szData, long& nCapDataCount)
{
    return g_saneSDK.AnalysisWordCapDataCount(szData, nCapDataCount);
}

long AnalysisWordCapData(long nCapType, long& nCapData)
{
    return g_saneSDK.AnalysisWordCapData(nCapType, nCapData);
}

long AnalysisRangeCapData([[maybe_unused]] long nCapType, void* szData, long& nMin, long& nMax, long& nQuant)
{
    return g_saneSDK.AnalysisRangeCapData(szData, nMin, nMax, nQuant);
}

long SetCapCtrl(long capIndex, char* capName, int capType, char* capValue)
{
    return g_saneSDK.SetCapCtrl(capIndex, capName, capType, capValue);
}

long Scan([[maybe_unused]] long nDevIndex, DevScanReciveCallback DevRecvFun, ScanResultCallback ScanResultFun)
{
    return g_saneSDK.Scan(DevRecvFun, ScanResultFun);
}

long GetCapValue([[maybe_unused]] long nDevIndex, long nCapIndex, char* szValue)
{
    return g_saneSDK.GetCapValue(nCapIndex, szValue);
}

long GetFedSheetCount([[maybe_unused]] long nDevIndex, long& nCount)
{
    // The count comes from the page loop of the last Scan, and the result is ERROR_GOOD even when
    // no scan has run.
    nCount = g_saneSDK.fedSheetCount();
    return ERROR_GOOD;
}

long CancelScan([[maybe_unused]] long nDevIndex)
{
    return g_saneSDK.CancelScan();
}

long CloseDev([[maybe_unused]] long nDevIndex)
{
    return g_saneSDK.CloseDev();
}

long ExitDev(void)
{
    return g_saneSDK.ExitDev();
}

long GetPendingCall(char* szDevName, char* szCall, long& nElapsedMs)
{
    // The record is filled whether or not a call is pending, so the return value alone tells the
    // two cases apart.
    PendingCall::Record record;
    const bool pending = PendingCall::current(record);
    // A null buffer is skipped. The limits of 1024 and 256 bytes are the buffer sizes the header
    // asks the caller to provide.
    if (szDevName) {
        SaneValues::copy(szDevName, 1024, record.device.c_str());
    }
    if (szCall) {
        SaneValues::copy(szCall, 256, record.call.c_str());
    }
    // The elapsed time is written in every case, since nElapsedMs is a reference and cannot be
    // left out.
    nElapsedMs = static_cast<long>(record.elapsed.count());
    // STATUS_EOF tells the caller that the library is inside no SANE call right now.
    return pending ? ERROR_GOOD : STATUS_EOF;
}
}
