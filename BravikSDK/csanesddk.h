#pragma once

#include "braviksdk.h"
#include "optionindex.h"
#include "scanpageloop.h"

#include <QByteArray>

#include <sane/sane.h>

#include <string>
#include <vector>

// The one SANE session of the process: the device list of the last
// enumeration, the one open device, its option descriptors and options. The
// page loop of a scan is a ScanPageLoop; CancelScan is the one function that
// may come from another thread. The exported C functions forward to the
// global object g_saneSDK.
class CSaneSDDK
{
public:
    CSaneSDDK();
    ~CSaneSDDK();
    CSaneSDDK(const CSaneSDDK&) = delete;
    CSaneSDDK& operator=(const CSaneSDDK&) = delete;

    long Init();
    long GetDevCount(long& nDevCount);
    long GetDevName(long nDevIndex, char* szDevKanas, char* szDevVendor, char* szDevModel, char* szDevType);
    long OpenDev(const char* name);
    long GetCapCount(long& nCapCount);
    long GetCapInfo(long nCapIndex, char* szCapName, long& nCapType, void** szData);
    long GetCapValue(long nCapIndex, char* szValue);
    long AnalysisStringCapDataCount(const void* szData, long& nCount);
    long AnalysisStringCapData(long nIndex, char* szData);
    long AnalysisWordCapDataCount(const void* szData, long& nCapDataCount);
    long AnalysisWordCapData(long nIndex, long& nCapData);
    long AnalysisRangeCapData(const void* szData, long& nMin, long& nMax, long& nQuant);
    long SetCapCtrl(long capIndex, const char* capName, int capType, const char* capValue);
    long Scan(DevScanReciveCallback DevRecvFun, ScanResultCallback ScanResultFun);
    long CancelScan();
    long fedSheetCount() const { return m_pageLoop.sheetsFed(); }
    long CloseDev();
    long ExitDev();

private:
    SANE_Status setNumber(SANE_Int nOption, const char* capName, const char* capValue);
    SANE_Status setText(SANE_Int nOption, const char* capName, const char* capValue);
    const SANE_Option_Descriptor* settableOption(SANE_Int nOption, const char* capName, bool bNumeric) const;
    void followReload(SANE_Int info);
    const SANE_Option_Descriptor* capabilityOwning(const void* constraint, SANE_Constraint_Type type) const;
    int currentResolution() const;
    void followDeviceSource();

    const SANE_Device** device_list;
    SANE_Handle sane_handle;
    // The name the open device was opened by; empty while none is open.
    std::string m_deviceName;
    std::vector<QByteArray> m_vecCapStringParam;
    std::vector<int> m_vecCapIntParam;
    // The descriptor cache: capability k is SANE option k + 1.
    OptionIndex m_options;
    // The caller counted the capabilities of the open device (GetCapCount):
    // only then do capability indexes and data mean anything.
    bool bCapabilitiesCounted = false;
    bool bIsFloat;
    bool bhasSourceType;
    ScanPageLoop m_pageLoop;
};

BRAVIKSDK_EXPORT extern CSaneSDDK g_saneSDK;
