#pragma once

#include "braviksdk.h"

#include <QByteArray>

#include <sane/sane.h>

#include <vector>

class PageBuffer;

// The one SANE session of the process: the device list of the last
// enumeration, the one open device, its option descriptors and the page loop.
// The exported C functions forward to the global object g_saneSDK.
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
    long AnalysisStringCapDataCount(const void* szData, long& nCount);
    long AnalysisStringCapData(long nIndex, char* szData);
    long AnalysisWordCapDataCount(const void* szData, long& nCapDataCount);
    long AnalysisWordCapData(long nIndex, long& nCapData);
    long AnalysisRangeCapData(const void* szData, long& nMin, long& nMax, long& nQuant);
    long SetCapCtrl(long capIndex, const char* capName, int capType, const char* capValue);
    long Scan(DevScanReciveCallback DevRecvFun, ScanResultCallback ScanResultFun);
    long CancelScan();
    long CloseDev();
    long ExitDev();

private:
    void do_scan();
    SANE_Status read_it(PageBuffer& page, int nDpi);

    void forgetDescriptors();
    bool deviceHasSourceOption() const;
    const SANE_Option_Descriptor* cachedDescriptorOf(const void* constraint, SANE_Constraint_Type type) const;
    const SANE_Option_Descriptor* settableOption(SANE_Int nOption, const char* capName, bool bNumeric) const;
    SANE_Status setNumber(SANE_Int nOption, const char* capName, const char* capValue);
    SANE_Status setText(SANE_Int nOption, const char* capName, const char* capValue);
    int currentResolution() const;
    void followDeviceSource();
    void prepareIo();
    void waitForData() const;
    static void pause();
    SANE_Status readChunk(SANE_Byte* chunk, SANE_Int nMax, SANE_Int& nLength) const;
    void reportStatus(SANE_Status status) const;

    const SANE_Device** device_list;
    SANE_Handle sane_handle;
    std::vector<QByteArray> m_vecCapStringParam;
    std::vector<int> m_vecCapIntParam;
    std::vector<const SANE_Option_Descriptor*> vecsaneOptionDescriptor;
    bool bIsFloat;
    bool bhasSourceType;
    DevScanReciveCallback g_DevRecvFun;
    // I/O of the running frame: a select descriptor to wait on while the
    // backend has no data yet, or -1.
    bool m_bNonBlocking;
    int m_nSelectFd;
};

BRAVIKSDK_EXPORT extern CSaneSDDK g_saneSDK;
