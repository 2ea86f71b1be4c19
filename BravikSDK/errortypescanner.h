#pragma once

// Status codes of the scanner library. 0 to 11 are SANE's own status values
// passed through unchanged, so a caller can compare them with SANE's numbers;
// 12 to 17 belong to the library.
enum
{
    ERROR_GOOD = 0,
    STATUS_UNSUPPORTED = 1,
    STATUS_CANCELLED = 2,
    STATUS_DEVICE_BUSY = 3,
    STATUS_INVAL = 4,
    STATUS_EOF = 5,
    STATUS_JAMMED = 6,
    STATUS_NO_DOCS = 7,
    STATUS_COVER_OPEN = 8,
    STATUS_IO_ERROR = 9,
    STATUS_NO_MEM = 10,
    STATUS_ACCESS_DENIED = 11,
    STATUS_INIT_FAILED = 12,
    STATUS_OPEN_FAILED = 13,
    STATUS_CONNECT_FAILED = 14,
    // The sheet of the page just delivered ended early: the page is white
    // below the lines the scanner sent. The scan goes on.
    STATUS_PAGE_CUT_SHORT = 15,
    // The feeder reported no more documents in the middle of a sheet: that
    // sheet is dropped and the scan ends.
    STATUS_SHEET_DROPPED = 16,
    // The device answered its reads but sent no data for the page being
    // scanned for ScanPageLoop's bound (a network scanner whose connection
    // died or went silent): that page is dropped and the scan ends.
    STATUS_NO_DATA = 17
};
