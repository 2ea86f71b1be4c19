/*
 * Wraps the SANE C API into the session that the exported functions drive: enumerate devices, open
 * one, read and set its options, scan, then close and exit. The options are seen through the
 * OptionIndex cache m_options, which holds the descriptors of the open handle and is loaded again
 * whenever a set reports SANE_INFO_RELOAD_OPTIONS. Capability k maps to SANE option k + 1, because
 * SANE's option 0 holds the option count. The constraint readers need GetCapCount first;
 * GetCapInfo then hands out a constraint pointer, a Count call turns it into a cached list, and
 * that list is read item by item. Each SANE call that can block runs inside a PendingCall scope so
 * GetPendingCall can report it, and the pages themselves are read by ScanPageLoop.
 */
#include "csanesddk.h"

#include "pendingcall.h"
#include "sanevalues.h"
#include "threadunwinder.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcSession, "braviksdk.session")

// The dots per inch handed to the image callback: the value last set on the
// resolution option of the open device, 0 while none was set.
int gDPI = 0;

// The most options a SANE device can have; a larger capability index names none.
constexpr long kMaxOptions = 4096;

// These are the buffer sizes the exported API asks callers for: 1024 bytes for device texts and
// 256 for capability names and values. They are passed as the limit to SaneValues::copy.
constexpr size_t kDevTextSize = 1024;
constexpr size_t kCapTextSize = 256;

// Answers a backend's request for credentials with an empty user name and password, so no
// credentials are ever supplied; a null buffer is left alone.
void auth_callback(SANE_String_Const resource, SANE_Char* username, SANE_Char* password)
{
    qCDebug(lcSession) << "authorisation asked for" << resource << "- none is given";
    if (username) {
        username[0] = '\0';
    }
    if (password) {
        password[0] = '\0';
    }
}

// Both SANE names for a resolution are accepted, and a value set on either of them becomes gDPI.
bool isResolutionName(const char* name)
{
    return name && (std::strcmp(name, "resolution") == 0 || std::strcmp(name, "x-resolution") == 0);
}

// BOOL is excluded, so a switch option is neither read nor set as a number here. Only single INT
// or FIXED words go through SaneValues as whole numbers.
bool isNumericType(SANE_Value_Type type)
{
    return type == SANE_TYPE_INT || type == SANE_TYPE_FIXED;
}

// A source value that names no feeder scans the glass: one page per scan,
// whatever a backend calls its flatbed ("Normal", "Document Table" ...).
bool isFlatbedSource(const char* value)
{
    // Two exact names are checked first. Otherwise a case-insensitive search for feeder words
    // decides: "ADF Duplex" lowers to "adf duplex", contains "adf" and gives false, while "Normal"
    // contains none of the words and counts as a flatbed.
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

// Counts the entries up to the null that ends a SANE device list. A null list counts 0, so the
// index checks refuse every index before a successful enumeration.
int deviceCount(const SANE_Device** list)
{
    int count = 0;
    while (list && list[count]) {
        ++count;
    }
    return count;
}
} // namespace

// bCapabilitiesCounted gets its default in the class. Every pointer starts null, so each call made
// before OpenDev finds no device.
CSaneSDDK::CSaneSDDK() : device_list(nullptr), sane_handle(nullptr), bIsFloat(false), bhasSourceType(false) {}

CSaneSDDK::~CSaneSDDK() = default;

long CSaneSDDK::Init()
{
    ensureThreadUnwinder();
    SANE_Int version = 0;
    // The lambda limits the PendingCall scope to the sane_init call alone, so the logging below is
    // not reported as part of it.
    const SANE_Status status = [&version] {
        const PendingCall call("sane_init", nullptr);
        return sane_init(&version, auth_callback);
    }();
    qCDebug(lcSession) << "sane_init returns" << status << "version" << SANE_VERSION_MAJOR(version) << "."
                       << SANE_VERSION_MINOR(version) << "." << SANE_VERSION_BUILD(version);
    return status;
}

long CSaneSDDK::GetDevCount(long& nDevCount)
{
    QElapsedTimer timer;
    timer.start();
    const SANE_Device** list = nullptr;
    const SANE_Status status = [&list] {
        const PendingCall call("sane_get_devices", nullptr);
        // SANE_FALSE asks for network devices as well, not only local ones.
        return sane_get_devices(&list, SANE_FALSE);
    }();
    // The list is kept only on success and is cleared on failure, so GetDevName and OpenDev refuse
    // until a later enumeration succeeds. The list belongs to SANE and stays valid until the next
    // sane_get_devices or sane_exit.
    device_list = status == SANE_STATUS_GOOD ? list : nullptr;
    qCDebug(lcSession) << "sane_get_devices returns" << status << "after" << timer.elapsed() / 1000 << "s";
    // An empty list counts as no connection: the result is STATUS_CONNECT_FAILED, and nDevCount
    // keeps whatever the caller passed in.
    if (!device_list || !device_list[0]) {
        std::printf("scanner no connect\n");
        std::fflush(stdout);
        qCWarning(lcSession) << "scanner no connect";
        return STATUS_CONNECT_FAILED;
    }
    const int count = deviceCount(device_list);
    for (int i = 0; i < count; ++i) {
        const SANE_Device* device = device_list[i];
        qCDebug(lcSession) << "device" << i << device->name << device->vendor << device->model
                           << device->type;
    }
    nDevCount = count;
    return status;
}

long CSaneSDDK::GetDevName(long nDevIndex, char* szDevKanas, char* szDevVendor, char* szDevModel,
                           char* szDevType)
{
    // The index is checked against the list of the last GetDevCount. Before that call, or after a
    // failed one, every index is refused.
    if (nDevIndex < 0 || nDevIndex >= deviceCount(device_list)) {
        qCWarning(lcSession) << "no device" << nDevIndex << "in the list";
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
    // OpenDev needs a successful GetDevCount first, even though sane_open takes only a name.
    if (!device_list || !device_list[0]) {
        std::printf("scanner no connect\n");
        std::fflush(stdout);
        qCWarning(lcSession) << "scanner no connect";
        return STATUS_CONNECT_FAILED;
    }
    if (!name) {
        return STATUS_INVAL;
    }
    // One device at a time: a device left open would stay claimed, and its
    // descriptors die with its handle.
    if (sane_handle) {
        qCDebug(lcSession) << "closing the device opened before";
        CloseDev();
    }
    // The option cache, the counted flag and the resolution are reset before sane_open. A failed
    // open therefore leaves none of the earlier device's options readable.
    m_options.clear();
    bCapabilitiesCounted = false;
    gDPI = 0;
    SANE_Handle handle = nullptr;
    const SANE_Status status = [name, &handle] {
        const PendingCall call("sane_open", name);
        return sane_open(name, &handle);
    }();
    std::printf("opendev return is %d\n", status);
    std::fflush(stdout);
    qCDebug(lcSession) << "opendev return is" << status << "for" << name;
    // On failure sane_handle stays null, because any earlier device was closed above, and the SANE
    // status reaches the caller unchanged.
    if (status != SANE_STATUS_GOOD) {
        return status;
    }
    sane_handle = handle;
    // m_deviceName owns the text that the page loop and PendingCall receive as a C string, so the
    // caller's buffer may change after OpenDev returns.
    m_deviceName = name;
    m_pageLoop.attach(handle, m_deviceName.c_str());
    const PendingCall call("sane_get_option_descriptor", m_deviceName.c_str());
    // The descriptors are loaded at once so Scan can find the source and resolution options even
    // if the caller never counts capabilities. bCapabilitiesCounted still stays false until
    // GetCapCount.
    m_options.load(handle);
    bhasSourceType = m_options.hasSourceOption();
    return status;
}

long CSaneSDDK::GetCapCount(long& nCapCount)
{
    if (!sane_handle) {
        qCWarning(lcSession) << "no device is open";
        return STATUS_INVAL;
    }
    const PendingCall call("sane_get_option_descriptor", m_deviceName.c_str());
    // The descriptors are reloaded on every count, so a count taken after sets that changed the
    // options sees the device's current list. Only after this do the index-taking readers accept
    // indexes.
    m_options.load(sane_handle);
    bCapabilitiesCounted = true;
    bhasSourceType = m_options.hasSourceOption();
    nCapCount = static_cast<long>(m_options.descriptors().size());
    return ERROR_GOOD;
}

long CSaneSDDK::GetCapInfo(long nCapIndex, char* szCapName, long& nCapType, void** szData)
{
    const auto& descriptors = m_options.descriptors();
    // When the index is refused, nCapType is left unwritten.
    if (!bCapabilitiesCounted || nCapIndex < 0 || static_cast<size_t>(nCapIndex) >= descriptors.size()) {
        qCWarning(lcSession) << "no capability" << nCapIndex;
        return STATUS_INVAL;
    }
    const SANE_Option_Descriptor* descriptor = descriptors[static_cast<size_t>(nCapIndex)];
    // nCapType is written before the name check, so a group still reports its constraint type
    // alongside STATUS_INVAL.
    nCapType = descriptor->constraint_type;
    // SANE groups carry no name (null or empty).
    if (!descriptor->name || !*descriptor->name || !szCapName) {
        return STATUS_INVAL;
    }
    SaneValues::copy(szCapName, kCapTextSize, descriptor->name);
    // A null szData asks only for the name and the type.
    if (!szData) {
        return ERROR_GOOD;
    }
    // *szData points into the backend's descriptor, and the readers below accept it only while a
    // counted descriptor owns it. For an option with no constraint, *szData keeps whatever the
    // caller set.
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

long CSaneSDDK::GetCapValue(long nCapIndex, char* szValue)
{
    const auto& descriptors = m_options.descriptors();
    if (!szValue) {
        return STATUS_INVAL;
    }
    // szValue is emptied first, so every refusal below leaves an empty text behind.
    szValue[0] = '\0';
    if (!sane_handle || !bCapabilitiesCounted || nCapIndex < 0 ||
        static_cast<size_t>(nCapIndex) >= descriptors.size()) {
        return STATUS_INVAL;
    }
    const SANE_Option_Descriptor* descriptor = descriptors[static_cast<size_t>(nCapIndex)];
    if (!descriptor->name || !*descriptor->name || !SANE_OPTION_IS_ACTIVE(descriptor->cap)) {
        return STATUS_INVAL;
    }
    // Capability k is SANE option k + 1.
    const SANE_Int option = static_cast<SANE_Int>(nCapIndex) + 1;
    // One PendingCall scope covers whichever of the two reads below runs.
    const PendingCall call("sane_control_option", m_deviceName.c_str());
    // A numeric option of one word is read as a word, converted by SaneValues::wholeNumber
    // according to its type and printed in decimal.
    if (isNumericType(descriptor->type) && descriptor->size == static_cast<SANE_Int>(sizeof(SANE_Word))) {
        SANE_Word word = 0;
        if (sane_control_option(sane_handle, option, SANE_ACTION_GET_VALUE, &word, nullptr) !=
            SANE_STATUS_GOOD) {
            return STATUS_INVAL;
        }
        const std::string number = std::to_string(SaneValues::wholeNumber(word, descriptor->type));
        SaneValues::copy(szValue, kCapTextSize, number.c_str());
        return ERROR_GOOD;
    }
    // String options are read into a buffer sized from the option. Any other kind, such as BOOL, a
    // button, a group or a numeric array, gives STATUS_INVAL.
    if (descriptor->type == SANE_TYPE_STRING && descriptor->size > 0) {
        // One byte more than the option holds, so the text always ends.
        std::vector<char> value(static_cast<size_t>(descriptor->size) + 1, '\0');
        if (sane_control_option(sane_handle, option, SANE_ACTION_GET_VALUE, value.data(), nullptr) !=
            SANE_STATUS_GOOD) {
            return STATUS_INVAL;
        }
        SaneValues::copy(szValue, kCapTextSize, value.data());
        return ERROR_GOOD;
    }
    return STATUS_INVAL;
}

long CSaneSDDK::AnalysisStringCapDataCount(const void* szData, long& nCount)
{
    // The earlier list is cleared first, so a refused pointer leaves AnalysisStringCapData nothing
    // to return.
    m_vecCapStringParam.clear();
    // A null pointer means no constraint: zero items and success.
    if (!szData) {
        nCount = 0;
        return ERROR_GOOD;
    }
    const SANE_Option_Descriptor* descriptor = capabilityOwning(szData, SANE_CONSTRAINT_STRING_LIST);
    if (!descriptor) {
        nCount = 0;
        return STATUS_INVAL;
    }
    // The walk stops at the null that ends the list and also at the first empty text. For example,
    // {"Color", "", "Gray", null} gives a count of 1. The texts are copied into QByteArray, so
    // they stay readable after the descriptors are reloaded.
    for (const SANE_String_Const* text = descriptor->constraint.string_list; *text && **text; ++text) {
        m_vecCapStringParam.emplace_back(*text);
    }
    nCount = static_cast<long>(m_vecCapStringParam.size());
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisStringCapData(long nIndex, char* szData)
{
    // Reads the list built by the last AnalysisStringCapDataCount; nIndex runs from 0 to count -
    // 1.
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
    const SANE_Option_Descriptor* descriptor = capabilityOwning(szData, SANE_CONSTRAINT_WORD_LIST);
    if (!descriptor) {
        nCapDataCount = 0;
        return STATUS_INVAL;
    }
    const SANE_Word* words = descriptor->constraint.word_list;
    // By SANE's rule, words[0] holds the number of values that follow. For example, {3, 100, 200,
    // 300} yields 100, 200 and 300 at indexes 0 to 2.
    for (SANE_Word i = 1; i <= words[0]; ++i) {
        m_vecCapIntParam.push_back(static_cast<int>(SaneValues::wholeNumber(words[i], descriptor->type)));
    }
    nCapDataCount = static_cast<long>(m_vecCapIntParam.size());
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisWordCapData(long nIndex, long& nCapData)
{
    // Reads the list built by the last AnalysisWordCapDataCount.
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecCapIntParam.size()) {
        return STATUS_INVAL;
    }
    nCapData = m_vecCapIntParam[static_cast<size_t>(nIndex)];
    return ERROR_GOOD;
}

long CSaneSDDK::AnalysisRangeCapData(const void* szData, long& nMin, long& nMax, long& nQuant)
{
    // A null pointer gives 0, 0, 0 with success, while a pointer that no counted capability owns
    // leaves all three outputs untouched.
    if (!szData) {
        nMin = 0;
        nMax = 0;
        nQuant = 0;
        return ERROR_GOOD;
    }
    const SANE_Option_Descriptor* descriptor = capabilityOwning(szData, SANE_CONSTRAINT_RANGE);
    if (!descriptor) {
        return STATUS_INVAL;
    }
    const SANE_Range* range = descriptor->constraint.range;
    // All three values are converted by the option's type, so a FIXED range also comes out as
    // whole numbers.
    nMin = SaneValues::wholeNumber(range->min, descriptor->type);
    nMax = SaneValues::wholeNumber(range->max, descriptor->type);
    nQuant = SaneValues::wholeNumber(range->quant, descriptor->type);
    return ERROR_GOOD;
}

long CSaneSDDK::SetCapCtrl(long capIndex, const char* capName, int capType, const char* capValue)
{
    // Only the index is bounded here, from 0 to 4095. Whether the option exists, is active and
    // matches capName is checked by settableOption.
    if (capIndex < 0 || capIndex >= kMaxOptions || !capValue) {
        qCWarning(lcSession) << "no option to set at capability" << capIndex;
        return STATUS_INVAL;
    }
    // Index 0 sets option 1, since SANE's option 0 holds the option count.
    const SANE_Int option = static_cast<SANE_Int>(capIndex + 1);
    qCDebug(lcSession) << "set option" << option << "name" << capName << "type" << capType << "value"
                       << capValue;
    // The flatbed flag follows the requested source before the set is tried, even if the device
    // then refuses it; Scan reads the source back from the device.
    if (OptionIndex::isSourceOptionName(capName)) {
        bIsFloat = isFlatbedSource(capValue);
    }
    SANE_Status status = SANE_STATUS_INVAL;
    const PendingCall call("sane_control_option", m_deviceName.c_str());
    if (capType == CAP_TYPE_RANGE || capType == CAP_TYPE_WORD_LIST) {
        status = setNumber(option, capName, capValue);
    } else if (capType == CAP_TYPE_STRING_LIST) {
        // Line art is made by the program from gray: the scanner is asked for
        // gray under the name it knows.
        if (std::strcmp(capValue, "Lineart") == 0) {
            // Gray8 is tried first. Only a refusal with SANE_STATUS_INVAL leads to a second try
            // with Gray; any other failure is returned unchanged.
            status = setText(option, capName, "Gray8");
            if (status == SANE_STATUS_INVAL) {
                status = setText(option, capName, "Gray");
            }
        } else {
            status = setText(option, capName, capValue);
        }
    } else {
        // A type code outside 1 to 3 sets nothing, and the result stays SANE_STATUS_INVAL.
        qCWarning(lcSession) << "type" << capType << "of option" << option << "takes no value";
    }
    return status;
}

long CSaneSDDK::Scan(DevScanReciveCallback DevRecvFun, ScanResultCallback ScanResultFun)
{
    // The status callback is stored globally before the page loop runs.
    g_ScanResultFun = ScanResultFun;
    int dpi = 0;
    // With no open device, the page loop is handed a resolution of 0 and a single sheet.
    bool oneSheet = true;
    if (sane_handle) {
        const PendingCall call("sane_control_option", m_deviceName.c_str());
        // The device's own resolution: a set after the resolution (a source
        // or mode the backend reloads its options for) may have changed it.
        dpi = currentResolution();
        // A result of 0 means no readable resolution option. The value last recorded by setNumber
        // is then used, which is itself 0 if none was set.
        if (dpi <= 0) {
            dpi = gDPI;
        }
        followDeviceSource();
        // A flatbed source, or a device with no source option, gets one sheet; only a feeder
        // source asks for further sheets.
        oneSheet = bIsFloat || !bhasSourceType;
    }
    m_pageLoop.run(DevRecvFun, ScanResultFun, dpi, oneSheet);
    // The outcome of the scan reaches the caller only through the two callbacks.
    return ERROR_GOOD;
}

long CSaneSDDK::CancelScan()
{
    // Returns at once; when the scan actually stops is left to the page loop.
    m_pageLoop.cancel();
    return ERROR_GOOD;
}

long CSaneSDDK::CloseDev()
{
    m_options.clear();
    bCapabilitiesCounted = false;
    // No cancel reaches the handle once the loop has let it go.
    m_pageLoop.detach();
    // With no open device, only the state is cleared, so calling CloseDev twice does no harm.
    if (sane_handle) {
        {
            // The inner scope ends the PendingCall before the handle is cleared.
            const PendingCall call("sane_close", m_deviceName.c_str());
            sane_close(sane_handle);
        }
        sane_handle = nullptr;
    }
    m_deviceName.clear();
    return ERROR_GOOD;
}

long CSaneSDDK::ExitDev()
{
    m_pageLoop.detach();
    // sane_exit closes every handle and frees the device list.
    {
        // The name of the last open device, empty if none, is still passed, so a sane_exit that
        // hangs is reported under that device.
        const PendingCall call("sane_exit", m_deviceName.c_str());
        sane_exit();
    }
    m_deviceName.clear();
    m_options.clear();
    bCapabilitiesCounted = false;
    // Both pointers are dropped without sane_close or any further freeing, since after sane_exit
    // they must not be used.
    sane_handle = nullptr;
    device_list = nullptr;
    return ERROR_GOOD;
}

// Backends read as many bytes as the option's size from the value, and some
// refuse an option whose descriptor was not fetched, so every set starts from
// the descriptor on the open handle.
const SANE_Option_Descriptor* CSaneSDDK::settableOption(SANE_Int nOption, const char* capName,
                                                        bool bNumeric) const
{
    if (!sane_handle) {
        qCWarning(lcSession) << "no device is open";
        return nullptr;
    }
    // The descriptor is fetched from the handle rather than from the cache, so it reflects the
    // latest reload.
    const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(sane_handle, nOption);
    if (!descriptor) {
        qCWarning(lcSession) << "option" << nOption << "does not exist";
        return nullptr;
    }
    // A given name must match the option's name, which catches an index that shifted after a
    // reload. A null or empty capName skips this check.
    if (capName && *capName && (!descriptor->name || std::strcmp(descriptor->name, capName) != 0)) {
        qCWarning(lcSession) << "option" << nOption << "is" << descriptor->name << "not" << capName;
        return nullptr;
    }
    if (!SANE_OPTION_IS_ACTIVE(descriptor->cap)) {
        qCWarning(lcSession) << "option" << nOption << descriptor->name << "is inactive";
        return nullptr;
    }
    if (!SANE_OPTION_IS_SETTABLE(descriptor->cap)) {
        qCWarning(lcSession) << "option" << nOption << descriptor->name << "cannot be set";
        return nullptr;
    }
    // A number needs a single INT or FIXED word, and a text needs a STRING option with room for at
    // least its terminating null.
    if (bNumeric) {
        if (!isNumericType(descriptor->type)) {
            qCWarning(lcSession) << "option" << nOption << descriptor->name << "takes no number";
            return nullptr;
        }
        if (descriptor->size != static_cast<SANE_Int>(sizeof(SANE_Word))) {
            qCWarning(lcSession) << "option" << nOption << descriptor->name << "is an array";
            return nullptr;
        }
    } else if (descriptor->type != SANE_TYPE_STRING || descriptor->size < 1) {
        qCWarning(lcSession) << "option" << nOption << descriptor->name << "takes no text";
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
    // A false return from SaneValues::toWord refuses the value before the backend is called.
    if (!SaneValues::toWord(capValue, descriptor->type, word)) {
        qCWarning(lcSession) << "value" << capValue << "does not fit option" << nOption << descriptor->name;
        return SANE_STATUS_INVAL;
    }
    SANE_Int info = 0;
    // info collects the SANE_INFO flags that the backend reports for this set.
    SANE_Status status = sane_control_option(sane_handle, nOption, SANE_ACTION_SET_VALUE, &word, &info);
    qCDebug(lcSession) << "option" << nOption << "set to" << capValue << "returns" << status;
    if (status != SANE_STATUS_GOOD) {
        return status;
    }
    // The cache is reloaded before the resolution is recorded.
    followReload(info);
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
    // The option's size counts the terminating null. "Gray", with a length of 4, is refused by an
    // option of size 4 but fits one of size 5.
    if (length >= size) {
        qCWarning(lcSession) << "value" << capValue << "is longer than option" << nOption << descriptor->name
                             << "holds";
        return SANE_STATUS_INVAL;
    }
    // The buffer is zero-filled to the option's full size, so the text ends with a null and the
    // rest of the buffer is defined.
    std::vector<char> value(size, '\0');
    std::memcpy(value.data(), capValue, length);
    SANE_Int info = 0;
    const SANE_Status status =
        sane_control_option(sane_handle, nOption, SANE_ACTION_SET_VALUE, value.data(), &info);
    qCDebug(lcSession) << "option" << nOption << "set to" << capValue << "returns" << status;
    if (status == SANE_STATUS_GOOD) {
        followReload(info);
    }
    return status;
}

// The readers get only the constraint pointer; the descriptor that owns it
// tells the value type, and a pointer no counted capability owns is not read.
const SANE_Option_Descriptor* CSaneSDDK::capabilityOwning(const void* constraint,
                                                          SANE_Constraint_Type type) const
{
    // Before GetCapCount, no pointer is accepted.
    return bCapabilitiesCounted ? m_options.ownerOf(constraint, type) : nullptr;
}

// A set may change which options the device has and what they hold (a
// source, a mode): the index is walked again.
void CSaneSDDK::followReload(SANE_Int info)
{
    // After a reload, indexes the caller took from an earlier count may name other options.
    if (info & SANE_INFO_RELOAD_OPTIONS) {
        qCDebug(lcSession) << "the device reloads its options";
        m_options.load(sane_handle);
    }
}

int CSaneSDDK::currentResolution() const
{
    // resolution is tried first, and x-resolution only if the device has no resolution option. A
    // device with only x-resolution set to 600 gives 600.
    for (const char* wanted : {"resolution", "x-resolution"}) {
        const SANE_Int n = m_options.numberOf(wanted);
        const SANE_Option_Descriptor* descriptor = m_options.descriptorOf(n);
        if (!descriptor) {
            continue;
        }
        SANE_Word word = 0;
        // A found option that is not a single numeric word, is inactive or cannot be read gives 0
        // at once, without trying the other name.
        if (!isNumericType(descriptor->type) ||
            descriptor->size != static_cast<SANE_Int>(sizeof(SANE_Word)) ||
            !SANE_OPTION_IS_ACTIVE(descriptor->cap) ||
            sane_control_option(sane_handle, n, SANE_ACTION_GET_VALUE, &word, nullptr) != SANE_STATUS_GOOD) {
            return 0;
        }
        return static_cast<int>(SaneValues::wholeNumber(word, descriptor->type));
    }
    return 0;
}

// The source the device really uses decides whether another sheet follows: a
// source set that the device refused, or none set at all, must not turn a
// flatbed into an endless feeder.
void CSaneSDDK::followDeviceSource()
{
    // Some backends name the source option ScanMode; a number of 0 means no option of that name
    // was found.
    SANE_Int n = m_options.numberOf("source");
    if (n == 0) {
        n = m_options.numberOf("ScanMode");
    }
    const SANE_Option_Descriptor* descriptor = m_options.descriptorOf(n);
    // Without a readable, active string source, bIsFloat keeps the value SetCapCtrl last gave it.
    if (!descriptor || descriptor->type != SANE_TYPE_STRING || descriptor->size < 1 ||
        !SANE_OPTION_IS_ACTIVE(descriptor->cap)) {
        return;
    }
    // One byte more than the option holds, so the text always ends.
    std::vector<char> value(static_cast<size_t>(descriptor->size) + 1, '\0');
    // Only a successful read changes bIsFloat; a failed read keeps the earlier value.
    if (sane_control_option(sane_handle, n, SANE_ACTION_GET_VALUE, value.data(), nullptr) ==
        SANE_STATUS_GOOD) {
        bIsFloat = isFlatbedSource(value.data());
        qCDebug(lcSession) << "device source" << value.data() << (bIsFloat ? "is a flatbed" : "is a feeder");
    }
}
