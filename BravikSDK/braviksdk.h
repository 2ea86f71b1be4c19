#pragma once

// The C interface of the scanner library. Every function returns one of the
// status codes of errortypescanner.h. A C++ caller passes its result
// variables by reference; a C caller passes pointers to them.

#include "errortypescanner.h"

#if defined(BRAVIKSDK_BUILDING)
#define BRAVIKSDK_EXPORT __attribute__((visibility("default")))
#else
#define BRAVIKSDK_EXPORT
#endif

#ifdef __cplusplus
#define BRAVIKSDK_OUT long&
extern "C" {
#else
#define BRAVIKSDK_OUT long*
#endif

// The type code of a capability: the kind of constraint its values have.
typedef enum BravikCapType
{
    CAP_TYPE_NONE = 0,
    CAP_TYPE_RANGE = 1,      // {min, max, quant}
    CAP_TYPE_WORD_LIST = 2,  // count, then the values
    CAP_TYPE_STRING_LIST = 3 // texts up to a null
} BravikCapType;

// One scanned page: rows of width * bytes-per-pixel bytes, top line first,
// 1 (gray) or 3 (R, G, B) bytes per pixel; one-bit line art arrives as 8-bit
// gray (0 black, 255 white). A page cut short by a cancel or a scanner fault
// is dropped; one whose sheet the scanner ended early arrives white below the
// lines it sent, followed by STATUS_PAGE_CUT_SHORT, and one whose sheet ended
// before its first line arrives without data (nSize and nHeight 0). The data stays the
// library's and is freed as soon as the callback returns.
typedef int (*DevScanReciveCallback)(const unsigned char* data, int nSize, int nWidth, int nHeight, int nBpp,
                                     int nDPI);
// A scanner status that ended a scan (jam, no paper, cover open ...), or
// STATUS_PAGE_CUT_SHORT right after the page it concerns, which does not end
// the scan.
typedef int (*ScanResultCallback)(int nStatus);

// The status callback of the running scan.
BRAVIKSDK_EXPORT extern ScanResultCallback g_ScanResultFun;

BRAVIKSDK_EXPORT long Init(void);
BRAVIKSDK_EXPORT long GetDevCount(BRAVIKSDK_OUT nDevCount);
// The four buffers hold 1024 bytes each; texts keep their bytes (UTF-8).
BRAVIKSDK_EXPORT long GetDevName(long nDevIndex, char* szDevKanas, char* szDevVendor, char* szDevModel,
                                 char* szDevType);
BRAVIKSDK_EXPORT long OpenDev(char* name);
BRAVIKSDK_EXPORT long GetCapCount(long nDevIndex, BRAVIKSDK_OUT nCapCount);
// Capability k is SANE option k+1. szCapName holds 256 bytes; *szData gets the
// constraint (type 1 range, 2 word list, 3 string list) for the readers below.
BRAVIKSDK_EXPORT long GetCapInfo(long nDevIndex, long nCapIndex, char* szCapName, BRAVIKSDK_OUT nCapType,
                                 void** szData);
// The value the device has now for capability nCapIndex, as text into
// szValue (256 bytes): a whole number for a numeric one, the text (UTF-8) of
// a string one. STATUS_INVAL, leaving szValue empty, for an inactive
// capability, a group, a button, an array or a value the device does not give.
BRAVIKSDK_EXPORT long GetCapValue(long nDevIndex, long nCapIndex, char* szValue);
BRAVIKSDK_EXPORT long AnalysisStringCapDataCount(long nCapType, void* szData, BRAVIKSDK_OUT nCount);
// szData holds 256 bytes.
BRAVIKSDK_EXPORT long AnalysisStringCapData(long nCapType, char* szData);
BRAVIKSDK_EXPORT long AnalysisWordCapDataCount(long nCapType, void* szData, BRAVIKSDK_OUT nCapDataCount);
BRAVIKSDK_EXPORT long AnalysisWordCapData(long nCapType, BRAVIKSDK_OUT nCapData);
BRAVIKSDK_EXPORT long AnalysisRangeCapData(long nCapType, void* szData, BRAVIKSDK_OUT nMin,
                                           BRAVIKSDK_OUT nMax, BRAVIKSDK_OUT nQuant);
// capType is the capability's type code (BravikCapType): range and word list
// take a whole number, string list a text (UTF-8).
BRAVIKSDK_EXPORT long SetCapCtrl(long capIndex, char* capName, int capType, char* capValue);
// Blocks until the flatbed page or the whole feeder is scanned, or a cancel;
// always 0, a scanner status that ends the scan (STATUS_CANCELLED for a
// cancel, STATUS_SHEET_DROPPED for a sheet the feeder lost in the middle,
// STATUS_NO_DATA for a page the device sent no data for within the bound)
// reaches ScanResultFun at most once per call.
BRAVIKSDK_EXPORT long Scan(long nDevIndex, DevScanReciveCallback DevRecvFun,
                           ScanResultCallback ScanResultFun);
// Safe from any thread at any time, also from a callback of the running
// scan: the scan ends before its next sheet, the sheets not started stay in
// the feeder. Never waits for a running read; does nothing without a scan.
BRAVIKSDK_EXPORT long CancelScan(long nDevIndex);
// The sheets the feeder took in during the last Scan: each sheet whose scan
// started, whether or not it was delivered (0 for a flatbed page). Read once
// Scan has returned; always 0 as the result.
BRAVIKSDK_EXPORT long GetFedSheetCount(long nDevIndex, BRAVIKSDK_OUT nCount);
BRAVIKSDK_EXPORT long CloseDev(long nDevIndex);
BRAVIKSDK_EXPORT long ExitDev(void);
// The SANE call the library is inside now, from any thread at any time, and
// never waiting for a backend: its name ("sane_read") into szCall (256
// bytes), the device it was made for into szDevName (1024 bytes, empty for
// the calls of the whole library: sane_init, sane_get_devices) and the
// milliseconds since it was made. While a page is read and the library waits
// for its data between two reads, or its device answers reads without data
// (a network scanner whose connection died or went silent), the call is
// BRAVIKSDK_CALL_NO_DATA and the milliseconds count from the last data the
// device sent, or from the start of the page; a read that itself does not
// return is named as sane_read. STATUS_EOF, the texts empty and 0, when the
// library is inside no call.
BRAVIKSDK_EXPORT long GetPendingCall(char* szDevName, char* szCall, BRAVIKSDK_OUT nElapsedMs);
#define BRAVIKSDK_CALL_NO_DATA "sane_read without data"

#ifdef __cplusplus
}
#endif

#undef BRAVIKSDK_OUT
