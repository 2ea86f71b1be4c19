#include "csanesddk.h"

#include "pagebuffer.h"
#include "sanevalues.h"

#include <QDebug>
#include <QElapsedTimer>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {
// The dots per inch handed to the image callback: the value last set on the
// resolution option of the open device, 0 while none was set.
int gDPI = 0;

// SANE numbers its options from 1 on and returns no descriptor past the last
// one; the bound only keeps a broken backend from holding us in the walk.
constexpr SANE_Int kMaxOptions = 4096;

constexpr size_t kDevTextSize = 1024;
constexpr size_t kCapTextSize = 256;

// How long one wait for a non-blocking backend lasts before reading again.
constexpr int kSelectWaitMs = 1000;

void auth_callback(SANE_String_Const resource, SANE_Char* username, SANE_Char* password)
{
    qDebug() << "authorisation asked for" << resource << "- none is given";
    if (username) {
        username[0] = '\0';
    }
    if (password) {
        password[0] = '\0';
    }
}

bool isSourceOptionName(const char* name)
{
    return name && (std::strcmp(name, "source") == 0 || std::strcmp(name, "ScanMode") == 0);
}

bool isResolutionName(const char* name)
{
    return name && (std::strcmp(name, "resolution") == 0 || std::strcmp(name, "x-resolution") == 0);
}

bool isNumericType(SANE_Value_Type type)
{
    return type == SANE_TYPE_INT || type == SANE_TYPE_FIXED;
}

// A source value that names no feeder scans the glass: one page per scan,
// whatever a backend calls its flatbed ("Normal", "Document Table" ...).
bool isFlatbedSource(const char* value)
{
    if (std::strcmp(value, "FLAT_FRONT") == 0 || std::strcmp(value, "Flatbed") == 0) {
        return true;
    }
    const QByteArray lower = QByteArray(value).toLower();
    for (const char* feeder : {"adf", "feeder", "automatic document", "duplex"}) {
        if (lower.contains(feeder)) {
            return false;
        }
    }
    return true;
}

int deviceCount(const SANE_Device** list)
{
    int count = 0;
    while (list && list[count]) {
        ++count;
    }
    return count;
}
} // namespace

CSaneSDDK::CSaneSDDK()
    : device_list(nullptr), sane_handle(nullptr), bIsFloat(false), bhasSourceType(false),
      g_DevRecvFun(nullptr), m_bNonBlocking(false), m_nSelectFd(-1)
{
}

CSaneSDDK::~CSaneSDDK() = default;

long CSaneSDDK::Init()
{
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, auth_callback);
    qDebug() << "sane_init returns" << status << "version" << SANE_VERSION_MAJOR(version) << "."
             << SANE_VERSION_MINOR(version) << "." << SANE_VERSION_BUILD(version);
    return status;
}

long CSaneSDDK::GetDevCount(long& nDevCount)
{
    QElapsedTimer timer;
    timer.start();
    const SANE_Device** list = nullptr;
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    device_list = status == SANE_STATUS_GOOD ? list : nullptr;
    qDebug() << "sane_get_devices returns" << status << "after" << timer.elapsed() / 1000 << "s";
    if (!device_list || !device_list[0]) {
        std::printf("scanner no connect\n");
        std::fflush(stdout);
        qWarning() << "scanner no connect";
        return STATUS_CONNECT_FAILED;
    }
    const int count = deviceCount(device_list);
    for (int i = 0; i < count; ++i) {
        const SANE_Device* device = device_list[i];
        qDebug() << "device" << i << device->name << device->vendor << device->model << device->type;
    }
    nDevCount = count;
    return status;
}

long CSaneSDDK::GetDevName(long nDevIndex, char* szDevKanas, char* szDevVendor, char* szDevModel,
                           char* szDevType)
{
    if (nDevIndex < 0 || nDevIndex >= deviceCount(device_list)) {
        qWarning() << "no device" << nDevIndex << "in the list";
        return STATUS_INVAL;
    }
    const SANE_Device* device = device_list[nDevIndex];
    SaneValues::copy(szDevKanas, kDevTextSize, device->name);
    SaneValues::copy(szDevVendor, kDevTextSize, device->vendor);
    SaneValues::copy(szDevModel, kDevTextSize, device->model);
    SaneValues::copy(szDevType, kDevTextSize, device->type);
    return ERROR_GOOD;
}

long CSaneSDDK::OpenDev(const char* name)
{
    if (!device_list || !device_list[0]) {
        std::printf("scanner no connect\n");
        std::fflush(stdout);
        qWarning() << "scanner no connect";
        return STATUS_CONNECT_FAILED;
    }
    if (!name) {
        return STATUS_INVAL;
    }
    // One device at a time: a device left open would stay claimed, and its
    // descriptors die with its handle.
    if (sane_handle) {
        qDebug() << "closing the device opened before";
        CloseDev();
    }
    forgetDescriptors();
    gDPI = 0;
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name, &handle);
    std::printf("opendev return is %d\n", status);
    std::fflush(stdout);
    qDebug() << "opendev return is" << status << "for" << name;
    if (status != SANE_STATUS_GOOD) {
        return status;
    }
    sane_handle = handle;
    bhasSourceType = deviceHasSourceOption();
    return status;
}

long CSaneSDDK::GetCapCount(long& nCapCount)
{
    if (!sane_handle) {
        qWarning() << "no device is open";
        return STATUS_INVAL;
    }
    forgetDescriptors();
    bhasSourceType = false;
    for (SANE_Int n = 1; n < kMaxOptions; ++n) {
        const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(sane_handle, n);
        if (!descriptor) {
            break;
        }
        vecsaneOptionDescriptor.push_back(descriptor);
        if (isSourceOptionName(descriptor->name)) {
            bhasSourceType = true;
        }
    }
    nCapCount = static_cast<long>(vecsaneOptionDescriptor.size());
    return ERROR_GOOD;
}

long CSaneSDDK::GetCapInfo(long nCapIndex, char* szCapName, long& nCapType, void** szData)
{
    if (nCapIndex < 0 || static_cast<size_t>(nCapIndex) >= vecsaneOptionDescriptor.size()) {
        qWarning() << "no capability" << nCapIndex;
        return STATUS_INVAL;
    }
    const SANE_Option_Descriptor* descriptor = vecsaneOptionDescriptor[static_cast<size_t>(nCapIndex)];
    nCapType = descriptor->constraint_type;
    // SANE groups carry no name (null or empty).
    if (!descriptor->name || !*descriptor->name || !szCapName) {
        return STATUS_INVAL;
    }
    SaneValues::copy(szCapName, kCapTextSize, descriptor->name);
    if (!szData) {
        return ERROR_GOOD;
    }
    switch (descriptor->constraint_type) {
    case SANE_CONSTRAINT_RANGE:
        *szData = const_cast<SANE_Range*>(descriptor->constraint.range);
        break;
    case SANE_CONSTRAINT_WORD_LIST:
        *szData = const_cast<SANE_Word*>(descriptor->constraint.word_list);
        break;
    case SANE_CONSTRAINT_STRING_LIST:
        *szData = const_cast<SANE_String_Const*>(descriptor->constraint.string_list);
        break;
    default:
        break;
    }
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisStringCapDataCount(const void* szData, long& nCount)
{
    m_vecCapStringParam.clear();
    if (!szData) {
        nCount = 0;
        return ERROR_GOOD;
    }
    const SANE_Option_Descriptor* descriptor = cachedDescriptorOf(szData, SANE_CONSTRAINT_STRING_LIST);
    if (!descriptor) {
        nCount = 0;
        return STATUS_INVAL;
    }
    for (const SANE_String_Const* text = descriptor->constraint.string_list; *text && **text; ++text) {
        m_vecCapStringParam.emplace_back(*text);
    }
    nCount = static_cast<long>(m_vecCapStringParam.size());
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisStringCapData(long nIndex, char* szData)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecCapStringParam.size() || !szData) {
        return STATUS_INVAL;
    }
    SaneValues::copy(szData, kCapTextSize, m_vecCapStringParam[static_cast<size_t>(nIndex)].constData());
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisWordCapDataCount(const void* szData, long& nCapDataCount)
{
    m_vecCapIntParam.clear();
    if (!szData) {
        nCapDataCount = 0;
        return ERROR_GOOD;
    }
    const SANE_Option_Descriptor* descriptor = cachedDescriptorOf(szData, SANE_CONSTRAINT_WORD_LIST);
    if (!descriptor) {
        nCapDataCount = 0;
        return STATUS_INVAL;
    }
    const SANE_Word* words = descriptor->constraint.word_list;
    for (SANE_Word i = 1; i <= words[0]; ++i) {
        m_vecCapIntParam.push_back(static_cast<int>(SaneValues::wholeNumber(words[i], descriptor->type)));
    }
    nCapDataCount = static_cast<long>(m_vecCapIntParam.size());
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisWordCapData(long nIndex, long& nCapData)
{
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecCapIntParam.size()) {
        return STATUS_INVAL;
    }
    nCapData = m_vecCapIntParam[static_cast<size_t>(nIndex)];
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisRangeCapData(const void* szData, long& nMin, long& nMax, long& nQuant)
{
    if (!szData) {
        nMin = 0;
        nMax = 0;
        nQuant = 0;
        return ERROR_GOOD;
    }
    const SANE_Option_Descriptor* descriptor = cachedDescriptorOf(szData, SANE_CONSTRAINT_RANGE);
    if (!descriptor) {
        return STATUS_INVAL;
    }
    const SANE_Range* range = descriptor->constraint.range;
    nMin = SaneValues::wholeNumber(range->min, descriptor->type);
    nMax = SaneValues::wholeNumber(range->max, descriptor->type);
    nQuant = SaneValues::wholeNumber(range->quant, descriptor->type);
    return ERROR_GOOD;
}

long CSaneSDDK::SetCapCtrl(long capIndex, const char* capName, int capType, const char* capValue)
{
    if (capIndex < 0 || capIndex >= kMaxOptions || !capValue) {
        qWarning() << "no option to set at capability" << capIndex;
        return STATUS_INVAL;
    }
    const SANE_Int option = static_cast<SANE_Int>(capIndex + 1);
    qDebug() << "set option" << option << "name" << capName << "type" << capType << "value" << capValue;
    if (isSourceOptionName(capName)) {
        bIsFloat = isFlatbedSource(capValue);
    }
    SANE_Status status = SANE_STATUS_INVAL;
    if (capType == 1 || capType == 2) {
        status = setNumber(option, capName, capValue);
    } else if (capType == 3) {
        // Line art is made by the program from gray: the scanner is asked for
        // gray under the name it knows.
        if (std::strcmp(capValue, "Lineart") == 0) {
            status = setText(option, capName, "Gray8");
            if (status == SANE_STATUS_INVAL) {
                status = setText(option, capName, "Gray");
            }
        } else {
            status = setText(option, capName, capValue);
        }
    } else {
        qWarning() << "type" << capType << "of option" << option << "takes no value";
    }
    return status;
}

long CSaneSDDK::Scan(DevScanReciveCallback DevRecvFun, ScanResultCallback ScanResultFun)
{
    g_DevRecvFun = DevRecvFun;
    g_ScanResultFun = ScanResultFun;
    if (!sane_handle) {
        qWarning() << "scan without an open device";
        reportStatus(SANE_STATUS_INVAL);
        return ERROR_GOOD;
    }
    do_scan();
    return ERROR_GOOD;
}

long CSaneSDDK::CancelScan()
{
    if (sane_handle) {
        sane_cancel(sane_handle);
    }
    return ERROR_GOOD;
}

long CSaneSDDK::CloseDev()
{
    forgetDescriptors();
    if (sane_handle) {
        sane_close(sane_handle);
        sane_handle = nullptr;
    }
    return ERROR_GOOD;
}

long CSaneSDDK::ExitDev()
{
    // sane_exit closes every handle and frees the device list.
    sane_exit();
    forgetDescriptors();
    sane_handle = nullptr;
    device_list = nullptr;
    return ERROR_GOOD;
}

void CSaneSDDK::do_scan()
{
    const int dpi = gDPI > 0 ? gDPI : currentResolution();
    followDeviceSource();
    PageBuffer page;
    int nPages = 0;
    for (;;) {
        SANE_Status status = sane_start(sane_handle);
        qDebug() << "sane_start returns" << status << "for page" << nPages + 1;
        if ((status == SANE_STATUS_NO_DOCS && nPages > 0) || status == SANE_STATUS_EOF) {
            break;
        }
        if (status != SANE_STATUS_GOOD) {
            reportStatus(status);
            break;
        }
        // SANE grants the I/O mode of a frame only once it has started.
        prepareIo();
        status = read_it(page, dpi);
        if (status == SANE_STATUS_NO_DOCS && nPages > 0) {
            break;
        }
        if (status != SANE_STATUS_GOOD && status != SANE_STATUS_EOF) {
            reportStatus(status);
            break;
        }
        ++nPages;
        if (bIsFloat || !bhasSourceType) {
            break;
        }
    }
    sane_cancel(sane_handle);
    m_bNonBlocking = false;
    m_nSelectFd = -1;
    qDebug() << "scan ended after" << nPages << "pages";
}

SANE_Status CSaneSDDK::read_it(PageBuffer& page, int nDpi)
{
    SANE_Parameters params;
    SANE_Status status = sane_get_parameters(sane_handle, &params);
    if (status != SANE_STATUS_GOOD) {
        return status;
    }
    qDebug() << "page of" << params.pixels_per_line << "pixels," << params.bytes_per_line << "bytes per line,"
             << params.lines << "lines, depth" << params.depth << "format" << params.format;
    if (params.pixels_per_line < 1 || params.lines < 1) {
        return SANE_STATUS_INVAL;
    }
    status = page.start(params);
    if (status != SANE_STATUS_GOOD) {
        return status;
    }
    // The reads go to the small chunk and are copied into the page from there:
    // a read straight into the large page would keep the backend's pipe
    // waiting while the kernel writes to memory far from the cache.
    while (!page.isComplete()) {
        SANE_Int length = 0;
        status = readChunk(page.chunk(), page.chunkBytes(), length);
        if (status == SANE_STATUS_EOF) {
            break;
        }
        if (status != SANE_STATUS_GOOD) {
            qWarning() << "page dropped after" << page.completeLines() << "lines:" << sane_strstatus(status);
            return status;
        }
        if (length <= 0) {
            // A blocking read that returns nothing: do not ask again at once.
            pause();
            continue;
        }
        page.append(page.chunk(), static_cast<size_t>(std::min(length, page.chunkBytes())));
    }
    // The frame's own answer after its data: EOF as a rule; some backends
    // answer an I/O error with no data, which ends the page as well.
    SANE_Int length = 0;
    const SANE_Status last = readChunk(page.chunk(), static_cast<SANE_Int>(page.sourceLineBytes()), length);
    const SANE_Status pageStatus = last == SANE_STATUS_IO_ERROR && length == 0 ? SANE_STATUS_EOF : last;
    page.whitenRest();
    const int height = page.completeLines();
    if (height < params.lines) {
        qWarning() << "page ended after" << height << "of" << params.lines << "lines";
    }
    if (g_DevRecvFun) {
        g_DevRecvFun(page.data(), static_cast<int>(page.rowBytes() * static_cast<size_t>(height)),
                     page.width(), height, page.bytesPerPixel(), nDpi);
    }
    return pageStatus;
}

void CSaneSDDK::forgetDescriptors()
{
    vecsaneOptionDescriptor.clear();
}

bool CSaneSDDK::deviceHasSourceOption() const
{
    for (SANE_Int n = 1; n < kMaxOptions; ++n) {
        const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(sane_handle, n);
        if (!descriptor) {
            break;
        }
        if (isSourceOptionName(descriptor->name)) {
            return true;
        }
    }
    return false;
}

// The readers get only the constraint pointer; the descriptor that owns it
// tells the value type, and a pointer no cached descriptor owns is not read.
const SANE_Option_Descriptor* CSaneSDDK::cachedDescriptorOf(const void* constraint,
                                                            SANE_Constraint_Type type) const
{
    for (const SANE_Option_Descriptor* descriptor : vecsaneOptionDescriptor) {
        if (descriptor->constraint_type != type) {
            continue;
        }
        const void* own = nullptr;
        switch (type) {
        case SANE_CONSTRAINT_RANGE:
            own = descriptor->constraint.range;
            break;
        case SANE_CONSTRAINT_WORD_LIST:
            own = descriptor->constraint.word_list;
            break;
        case SANE_CONSTRAINT_STRING_LIST:
            own = descriptor->constraint.string_list;
            break;
        default:
            break;
        }
        if (own == constraint) {
            return descriptor;
        }
    }
    qWarning() << "no capability of the open device owns the data" << constraint;
    return nullptr;
}

// Backends read as many bytes as the option's size from the value, and some
// refuse an option whose descriptor was not fetched, so every set starts from
// the descriptor on the open handle.
const SANE_Option_Descriptor* CSaneSDDK::settableOption(SANE_Int nOption, const char* capName,
                                                        bool bNumeric) const
{
    if (!sane_handle) {
        qWarning() << "no device is open";
        return nullptr;
    }
    const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(sane_handle, nOption);
    if (!descriptor) {
        qWarning() << "option" << nOption << "does not exist";
        return nullptr;
    }
    if (capName && *capName && (!descriptor->name || std::strcmp(descriptor->name, capName) != 0)) {
        qWarning() << "option" << nOption << "is" << descriptor->name << "not" << capName;
        return nullptr;
    }
    if (!SANE_OPTION_IS_ACTIVE(descriptor->cap)) {
        qWarning() << "option" << nOption << descriptor->name << "is inactive";
        return nullptr;
    }
    if (!SANE_OPTION_IS_SETTABLE(descriptor->cap)) {
        qWarning() << "option" << nOption << descriptor->name << "cannot be set";
        return nullptr;
    }
    if (bNumeric) {
        if (!isNumericType(descriptor->type)) {
            qWarning() << "option" << nOption << descriptor->name << "takes no number";
            return nullptr;
        }
        if (descriptor->size != static_cast<SANE_Int>(sizeof(SANE_Word))) {
            qWarning() << "option" << nOption << descriptor->name << "is an array";
            return nullptr;
        }
    } else if (descriptor->type != SANE_TYPE_STRING || descriptor->size < 1) {
        qWarning() << "option" << nOption << descriptor->name << "takes no text";
        return nullptr;
    }
    return descriptor;
}

SANE_Status CSaneSDDK::setNumber(SANE_Int nOption, const char* capName, const char* capValue)
{
    const SANE_Option_Descriptor* descriptor = settableOption(nOption, capName, true);
    if (!descriptor) {
        return SANE_STATUS_INVAL;
    }
    SANE_Word word = 0;
    if (!SaneValues::toWord(capValue, descriptor->type, word)) {
        qWarning() << "value" << capValue << "does not fit option" << nOption << descriptor->name;
        return SANE_STATUS_INVAL;
    }
    SANE_Int info = 0;
    SANE_Status status = sane_control_option(sane_handle, nOption, SANE_ACTION_SET_VALUE, &word, &info);
    qDebug() << "option" << nOption << "set to" << capValue << "returns" << status;
    if (status != SANE_STATUS_GOOD) {
        return status;
    }
    if (isResolutionName(descriptor->name)) {
        // The backend may round to a step it supports; the page carries the
        // resolution it really scans at.
        if ((info & SANE_INFO_INEXACT) && sane_control_option(sane_handle, nOption, SANE_ACTION_GET_VALUE,
                                                              &word, nullptr) != SANE_STATUS_GOOD) {
            return status;
        }
        gDPI = static_cast<int>(SaneValues::wholeNumber(word, descriptor->type));
    }
    return status;
}

SANE_Status CSaneSDDK::setText(SANE_Int nOption, const char* capName, const char* capValue)
{
    const SANE_Option_Descriptor* descriptor = settableOption(nOption, capName, false);
    if (!descriptor) {
        return SANE_STATUS_INVAL;
    }
    const size_t length = std::strlen(capValue);
    const size_t size = static_cast<size_t>(descriptor->size);
    if (length >= size) {
        qWarning() << "value" << capValue << "is longer than option" << nOption << descriptor->name
                   << "holds";
        return SANE_STATUS_INVAL;
    }
    std::vector<char> value(size, '\0');
    std::memcpy(value.data(), capValue, length);
    SANE_Int info = 0;
    const SANE_Status status =
        sane_control_option(sane_handle, nOption, SANE_ACTION_SET_VALUE, value.data(), &info);
    qDebug() << "option" << nOption << "set to" << capValue << "returns" << status;
    return status;
}

int CSaneSDDK::currentResolution() const
{
    for (const char* wanted : {"resolution", "x-resolution"}) {
        for (SANE_Int n = 1; n < kMaxOptions; ++n) {
            const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(sane_handle, n);
            if (!descriptor) {
                break;
            }
            if (!descriptor->name || std::strcmp(descriptor->name, wanted) != 0) {
                continue;
            }
            SANE_Word word = 0;
            if (!isNumericType(descriptor->type) ||
                descriptor->size != static_cast<SANE_Int>(sizeof(SANE_Word)) ||
                !SANE_OPTION_IS_ACTIVE(descriptor->cap) ||
                sane_control_option(sane_handle, n, SANE_ACTION_GET_VALUE, &word, nullptr) !=
                    SANE_STATUS_GOOD) {
                break;
            }
            return static_cast<int>(SaneValues::wholeNumber(word, descriptor->type));
        }
    }
    return 0;
}

// The source the device really uses decides whether another sheet follows: a
// source set that the device refused, or none set at all, must not turn a
// flatbed into an endless feeder.
void CSaneSDDK::followDeviceSource()
{
    for (SANE_Int n = 1; n < kMaxOptions; ++n) {
        const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(sane_handle, n);
        if (!descriptor) {
            return;
        }
        if (!isSourceOptionName(descriptor->name)) {
            continue;
        }
        if (descriptor->type != SANE_TYPE_STRING || descriptor->size < 1 ||
            !SANE_OPTION_IS_ACTIVE(descriptor->cap)) {
            return;
        }
        // One byte more than the option holds, so the text always ends.
        std::vector<char> value(static_cast<size_t>(descriptor->size) + 1, '\0');
        if (sane_control_option(sane_handle, n, SANE_ACTION_GET_VALUE, value.data(), nullptr) ==
            SANE_STATUS_GOOD) {
            bIsFloat = isFlatbedSource(value.data());
            qDebug() << "device source" << value.data() << (bIsFloat ? "is a flatbed" : "is a feeder");
        }
        return;
    }
}

void CSaneSDDK::prepareIo()
{
    m_bNonBlocking = false;
    m_nSelectFd = -1;
    const SANE_Status status = sane_set_io_mode(sane_handle, SANE_TRUE);
    qDebug() << "non-blocking I/O request returns" << status;
    if (status != SANE_STATUS_GOOD) {
        return;
    }
    SANE_Int fd = -1;
    if (sane_get_select_fd(sane_handle, &fd) == SANE_STATUS_GOOD && fd >= 0) {
        m_bNonBlocking = true;
        m_nSelectFd = fd;
        return;
    }
    // Without a descriptor to wait on, a blocking read waits in the backend
    // instead of in a loop here.
    m_bNonBlocking = sane_set_io_mode(sane_handle, SANE_FALSE) != SANE_STATUS_GOOD;
    qDebug() << "no select descriptor; non-blocking I/O stays" << m_bNonBlocking;
}

void CSaneSDDK::waitForData() const
{
    pollfd descriptor{m_nSelectFd, POLLIN, 0};
    const int ready = poll(&descriptor, 1, kSelectWaitMs);
    if (ready == 0 || (ready > 0 && (descriptor.revents & POLLIN)) || (ready < 0 && errno == EINTR)) {
        return;
    }
    // A descriptor that reports only a hang-up or an error would wake us at
    // once for ever; the read that follows tells what happened.
    pause();
}

void CSaneSDDK::pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// In non-blocking mode a read is issued once the select descriptor says data
// (or the end) is there, and a read without data means "not yet", never an
// answer.
SANE_Status CSaneSDDK::readChunk(SANE_Byte* chunk, SANE_Int nMax, SANE_Int& nLength) const
{
    for (;;) {
        if (m_nSelectFd >= 0) {
            waitForData();
        }
        nLength = 0;
        const SANE_Status status = sane_read(sane_handle, chunk, nMax, &nLength);
        if (status != SANE_STATUS_GOOD || nLength > 0 || !m_bNonBlocking) {
            return status;
        }
        if (m_nSelectFd < 0) {
            pause();
        }
    }
}

void CSaneSDDK::reportStatus(SANE_Status status) const
{
    qWarning() << "scan ends with" << status << sane_strstatus(status);
    if (g_ScanResultFun) {
        g_ScanResultFun(status);
    }
}
