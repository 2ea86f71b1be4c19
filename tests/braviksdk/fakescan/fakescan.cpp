// A SANE backend of the tests' own, loaded by SANE's dll backend like any
// installed one. It makes the devices SANE's test backend cannot: a mid-page
// jam, a frame that ends early, 16-bit samples, padded lines, no source
// option, word-list resolutions, slow non-blocking data. Its devices are the
// sections of "fakescan.conf" in the first SANE_CONFIG_DIR folder:
//
//   [name]            device name (the dll backend shows it as "fakescan:name")
//   vendor= model= type=
//   source=A|B        a string-list option named by source-option (default "source");
//                     source-cap=inactive|read-only marks it so
//   mode=A|B          a string-list option "mode"
//   resolution=75|150 an integer word-list option "resolution"
//   format=gray|color depth=1|8|16 width= lines= padding= (bytes after each line)
//   sheets=N          sane_start reports no documents after N pages (default 50)
//   short-bytes=N     every frame ends after N bytes
//   after-end=EOF|IO_ERROR  what reads after the end of a frame return
//   jam-page=P jam-bytes=N  sane_read jams once N bytes of page P went out;
//                     jam-status=EOF|NO_DOCS|... answers that instead of a jam
//   chunk=N           most bytes one read returns
//   silent-page=P silent-bytes=N  once N bytes of page P went out, every read
//                     answers at once with no data, as a network backend
//                     whose connection died (its select descriptor stays ready)
//   nonblocking=1     data trickles in (one chunk per release-ms) and
//                     non-blocking I/O is granted; select-fd=1 offers a descriptor
//   stats=path        counters and the values set, written at cancel and close;
//                     "foreigncancels" counts the sane_cancel calls of a scan
//                     that came from another thread than its sane_start
//   area=1            an integer range option "br-x" (the pixels of a line
//                     scanned, up to width), before the source option
//   reload=1          setting the source asks the front end to reload its
//                     options and resets the scan area and the resolution
//   cancel-at=start:P | read:P:N | eof:P
//                     calls the front end's CancelScan from another thread,
//                     as a user would, in sane_start of page P, once N bytes
//                     of page P went out, or in the read that ends page P;
//   after-cancel=INVAL|EOF  what a read after a cancel answers (INVAL)
//   close-ms=N        closing a session that has scanned takes N ms, as a
//                     scanner parking its carriage or ending a network job
//   page-ms=N         sane_start of every page takes N ms (a slow feeder)
//   events=path       every open, close and exit is written down as a line;
//                     a call that arrives while a close is under way is
//                     written as "overlap <call>" too
//   foreign-cancel=hang  a backend whose reads wait on a thread of its own:
//                     every read waits a moment for it, and a sane_cancel from
//                     another thread during that wait tears it down, so the
//                     read never returns
//   hang=CALL:N       a device that stops answering: the call never returns.
//                     get_devices:N, open:N and close:N are the Nth such call
//                     of the process (of any device); start:P is the sane_start
//                     of page P, read:P the first read of page P. "hang CALL"
//                     goes to the events file as the call begins to wait.
//
// Every entry point may be called from any thread (sane_cancel from another
// thread than the reads, as SANE allows).

#include "fakescanpattern.h"

#include <sane/sane.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Profile
{
    std::string name;
    std::map<std::string, std::string> keys;

    std::string text(const std::string& key, const std::string& fallback = std::string()) const
    {
        const auto it = keys.find(key);
        return it == keys.end() ? fallback : it->second;
    }
    long number(const std::string& key, long fallback) const
    {
        const auto it = keys.find(key);
        return it == keys.end() ? fallback : std::strtol(it->second.c_str(), nullptr, 10);
    }
};

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, '|')) {
        parts.push_back(part);
    }
    return parts;
}

SANE_Status statusNamed(const std::string& name)
{
    if (name == "IO_ERROR") {
        return SANE_STATUS_IO_ERROR;
    }
    if (name == "INVAL") {
        return SANE_STATUS_INVAL;
    }
    if (name == "NO_DOCS") {
        return SANE_STATUS_NO_DOCS;
    }
    if (name == "JAMMED") {
        return SANE_STATUS_JAMMED;
    }
    return SANE_STATUS_EOF;
}

enum Option
{
    OptCount,
    OptGroup,
    OptArea,
    OptSource,
    OptMode,
    OptResolution,
    OptLast
};

struct Device
{
    Profile profile;
    SANE_Device record{};
};

struct Session
{
    const Profile* profile = nullptr;
    SANE_Option_Descriptor descriptors[OptLast]{};
    std::vector<int> present; // SANE option numbers in order
    std::string sourceName;
    std::vector<std::string> sourceValues, modeValues;
    std::vector<const char*> sourceList, modeList;
    std::vector<SANE_Word> resolutionList;
    std::string source, mode;
    SANE_Word resolution = 0;
    SANE_Range areaRange{1, 1, 1};
    SANE_Word area = 0;
    std::mutex lock;

    SANE_Parameters params{};
    bool scanning = false;
    bool cancelled = false;
    bool nonBlocking = false;
    int page = 0;
    size_t frameBytes = 0;
    size_t sent = 0;
    bool endReported = false;

    int pipeFd[2] = {-1, -1};
    std::thread releaser;
    std::atomic<bool> stop{false};

    std::thread::id scanThread;
    int readersInside = 0;
    bool wedged = false;
    long reads = 0, emptyReads = 0, starts = 0, foreignCancels = 0;
    std::vector<std::string> sets;
};

std::vector<std::unique_ptr<Device>> g_devices;
std::vector<const SANE_Device*> g_deviceList;

// The events file of the configuration ("events=" of any device), and the
// closes under way: a front end must not reach a device while it is closed.
std::string g_eventsPath;
std::atomic<int> g_closing{0};
// The call that never returns ("hang=" of any device), and how often each call
// of the process was made.
std::string g_hang;
std::atomic<long> g_getDevicesCalls{0}, g_openCalls{0}, g_closeCalls{0};

void note(const std::string& line)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    if (g_eventsPath.empty()) {
        return;
    }
    std::ofstream out(g_eventsPath, std::ios::app);
    out << line << "\n";
}

void noteCall(const std::string& call)
{
    if (g_closing > 0) {
        note("overlap " + call);
    }
    note(call);
}

// Whether the configured hang is this call, the nth of its kind.
bool hangDue(const std::string& call, long n)
{
    return !g_hang.empty() && g_hang == call + ":" + std::to_string(n);
}

// As a device that stopped answering: the call waits for ever, holding no lock.
[[noreturn]] void hangForGood(const std::string& call)
{
    note("hang " + call);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

std::string configPath()
{
    const char* dirs = std::getenv("SANE_CONFIG_DIR");
    std::string dir = dirs ? dirs : ".";
    dir = dir.substr(0, dir.find(':'));
    return dir + "/fakescan.conf";
}

void loadConfig()
{
    std::ifstream file(configPath());
    std::string line;
    Device* current = nullptr;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            g_devices.push_back(std::make_unique<Device>());
            current = g_devices.back().get();
            current->profile.name = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find('=');
        if (current && equals != std::string::npos) {
            current->profile.keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    for (const auto& device : g_devices) {
        Profile& p = device->profile;
        if (!p.text("events").empty()) {
            g_eventsPath = p.text("events");
        }
        if (!p.text("hang").empty()) {
            g_hang = p.text("hang");
        }
        device->record.name = p.name.c_str();
        device->record.vendor = p.keys["vendor"].c_str();
        device->record.model = p.keys["model"].c_str();
        device->record.type = p.keys["type"].c_str();
        g_deviceList.push_back(&device->record);
    }
    g_deviceList.push_back(nullptr);
}

void writeStats(const Session& s)
{
    const std::string path = s.profile->text("stats");
    if (path.empty()) {
        return;
    }
    std::ofstream out(path, std::ios::trunc);
    out << "reads " << s.reads << "\nemptyreads " << s.emptyReads << "\nforeigncancels " << s.foreignCancels
        << "\nstarts " << s.starts << "\n";
    for (const std::string& set : s.sets) {
        out << "set " << set << "\n";
    }
}

void stopReleaser(Session& s)
{
    s.stop = true;
    if (s.releaser.joinable()) {
        s.releaser.join();
    }
    for (int& fd : s.pipeFd) {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    s.stop = false;
}

void addStringOption(Session& s, Option option, const char* name, std::vector<std::string>& values,
                     std::vector<const char*>& list, std::string& value)
{
    size_t longest = 0;
    for (const std::string& v : values) {
        list.push_back(v.c_str());
        longest = std::max(longest, v.size());
    }
    list.push_back(nullptr);
    value = values.empty() ? std::string() : values.front();
    SANE_Option_Descriptor& d = s.descriptors[option];
    d.name = name;
    d.title = name;
    d.desc = name;
    d.type = SANE_TYPE_STRING;
    d.size = static_cast<SANE_Int>(longest + 1);
    d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
    d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    d.constraint.string_list = list.data();
    s.present.push_back(option);
}

void buildOptions(Session& s)
{
    const Profile& p = *s.profile;
    SANE_Option_Descriptor& count = s.descriptors[OptCount];
    count.name = "";
    count.title = "Number of options";
    count.type = SANE_TYPE_INT;
    count.size = sizeof(SANE_Word);
    count.cap = SANE_CAP_SOFT_DETECT;
    s.present.push_back(OptCount);

    SANE_Option_Descriptor& group = s.descriptors[OptGroup];
    group.title = "Scan Mode";
    group.type = SANE_TYPE_GROUP;
    s.present.push_back(OptGroup);

    if (p.number("area", 0)) {
        s.areaRange.max = static_cast<SANE_Word>(p.number("width", 8));
        s.area = s.areaRange.max;
        SANE_Option_Descriptor& d = s.descriptors[OptArea];
        d.name = "br-x";
        d.title = "Bottom-right x";
        d.type = SANE_TYPE_INT;
        d.unit = SANE_UNIT_PIXEL;
        d.size = sizeof(SANE_Word);
        d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
        d.constraint_type = SANE_CONSTRAINT_RANGE;
        d.constraint.range = &s.areaRange;
        s.present.push_back(OptArea);
    }
    s.sourceValues = split(p.text("source"));
    if (!s.sourceValues.empty()) {
        s.sourceName = p.text("source-option", "source");
        addStringOption(s, OptSource, s.sourceName.c_str(), s.sourceValues, s.sourceList, s.source);
        // The fake accepts values for such an option all the same: only the
        // front end's own checks keep them away.
        const std::string cap = p.text("source-cap");
        if (cap == "inactive") {
            s.descriptors[OptSource].cap |= SANE_CAP_INACTIVE;
        } else if (cap == "read-only") {
            s.descriptors[OptSource].cap = SANE_CAP_SOFT_DETECT;
        }
    }
    s.modeValues = split(p.text("mode"));
    if (!s.modeValues.empty()) {
        addStringOption(s, OptMode, "mode", s.modeValues, s.modeList, s.mode);
    }
    const std::vector<std::string> resolutions = split(p.text("resolution"));
    if (!resolutions.empty()) {
        s.resolutionList.push_back(static_cast<SANE_Word>(resolutions.size()));
        for (const std::string& r : resolutions) {
            s.resolutionList.push_back(std::atoi(r.c_str()));
        }
        s.resolution = s.resolutionList[1];
        SANE_Option_Descriptor& d = s.descriptors[OptResolution];
        d.name = "resolution";
        d.title = "Scan resolution";
        d.type = SANE_TYPE_INT;
        d.unit = SANE_UNIT_DPI;
        d.size = sizeof(SANE_Word);
        d.cap = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
        d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
        d.constraint.word_list = s.resolutionList.data();
        s.present.push_back(OptResolution);
    }
}

void computeParameters(Session& s)
{
    const Profile& p = *s.profile;
    const int channels = p.text("format", "gray") == "color" ? 3 : 1;
    const int depth = static_cast<int>(p.number("depth", 8));
    const int width = p.number("area", 0) ? s.area : static_cast<int>(p.number("width", 8));
    const int pixelBytes = depth == 1 ? (width * channels + 7) / 8 : width * channels * depth / 8;
    s.params.format = channels == 3 ? SANE_FRAME_RGB : SANE_FRAME_GRAY;
    s.params.last_frame = SANE_TRUE;
    s.params.depth = depth;
    s.params.pixels_per_line = width;
    s.params.lines = static_cast<int>(p.number("lines", 4));
    s.params.bytes_per_line = pixelBytes + static_cast<int>(p.number("padding", 0));
}

unsigned char frameByte(const Session& s, size_t offset)
{
    const size_t bpl = static_cast<size_t>(s.params.bytes_per_line);
    const int line = static_cast<int>(offset / bpl);
    const size_t inLine = offset % bpl;
    const int channels = s.params.format == SANE_FRAME_RGB ? 3 : 1;
    if (s.params.depth == 1) {
        return inLine < static_cast<size_t>((s.params.pixels_per_line * channels + 7) / 8)
                   ? 0x55
                   : FakeScanPattern::kPadding;
    }
    const size_t sampleBytes = static_cast<size_t>(s.params.depth / 8);
    if (inLine >= static_cast<size_t>(s.params.pixels_per_line * channels) * sampleBytes) {
        return FakeScanPattern::kPadding;
    }
    const int sampleIndex = static_cast<int>(inLine / sampleBytes);
    const int column = sampleIndex / channels;
    const int channel = sampleIndex % channels;
    const unsigned char high = FakeScanPattern::sample(s.page, line, column, channel);
    if (sampleBytes == 1) {
        return high;
    }
    const unsigned char low = FakeScanPattern::lowByte(s.page, line, column, channel);
    const uint16_t value = static_cast<uint16_t>(high << 8 | low);
    unsigned char native[2];
    std::memcpy(native, &value, sizeof(native));
    return native[inLine % 2];
}

// Trickles data in: every token on the pipe lets one read return one chunk.
void startReleaser(Session& s)
{
    if (pipe(s.pipeFd) != 0) {
        return;
    }
    fcntl(s.pipeFd[0], F_SETFL, O_NONBLOCK);
    // More tokens than any read pattern needs; the thread stops at cancel.
    const long tokens = static_cast<long>(s.frameBytes) + 2;
    const auto interval = std::chrono::milliseconds(s.profile->number("release-ms", 2));
    const int writeFd = s.pipeFd[1];
    s.releaser = std::thread([&s, tokens, interval, writeFd] {
        for (long i = 0; i < tokens && !s.stop; ++i) {
            std::this_thread::sleep_for(interval);
            const char token = 't';
            if (write(writeFd, &token, 1) != 1) {
                return;
            }
        }
    });
}

bool takeToken(Session& s)
{
    if (s.pipeFd[0] < 0) {
        return true;
    }
    char token = 0;
    if (!s.nonBlocking) {
        pollfd wait{s.pipeFd[0], POLLIN, 0};
        poll(&wait, 1, -1);
    }
    return read(s.pipeFd[0], &token, 1) == 1;
}

Session* session(SANE_Handle handle)
{
    return static_cast<Session*>(handle);
}

// Calls the front end's CancelScan from a thread of its own and waits for
// it, with the session unlocked, as a user's cancel arriving at this moment.
void cancelFromFrontEnd(std::unique_lock<std::mutex>& guard)
{
    using CancelScanFunction = long (*)(long);
    auto cancelScan = reinterpret_cast<CancelScanFunction>(dlsym(RTLD_DEFAULT, "CancelScan"));
    if (!cancelScan) {
        return;
    }
    guard.unlock();
    std::thread([cancelScan] { cancelScan(0); }).join();
    guard.lock();
}

// Whether the profile's cancel point ("kind:page[:bytes]") is reached.
bool cancelPointReached(const Session& s, const std::string& kind, size_t sent)
{
    const std::string at = s.profile->text("cancel-at");
    const size_t colon = at.find(':');
    if (colon == std::string::npos || at.substr(0, colon) != kind ||
        std::atoi(at.c_str() + colon + 1) != s.page) {
        return false;
    }
    if (kind != "read") {
        return true;
    }
    const size_t bytes = at.find(':', colon + 1);
    return bytes != std::string::npos && sent >= static_cast<size_t>(std::atol(at.c_str() + bytes + 1));
}

} // namespace

extern "C" {

SANE_Status sane_fakescan_init(SANE_Int* version_code, SANE_Auth_Callback)
{
    if (version_code) {
        *version_code = SANE_VERSION_CODE(1, 0, 0);
    }
    loadConfig();
    noteCall("init");
    return SANE_STATUS_GOOD;
}

void sane_fakescan_exit(void)
{
    noteCall("exit");
    g_deviceList.clear();
    g_devices.clear();
}

SANE_Status sane_fakescan_get_devices(const SANE_Device*** device_list, SANE_Bool)
{
    if (hangDue("get_devices", ++g_getDevicesCalls)) {
        hangForGood("get_devices");
    }
    *device_list = g_deviceList.data();
    return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_open(SANE_String_Const name, SANE_Handle* handle)
{
    noteCall(std::string("open ") + name);
    if (hangDue("open", ++g_openCalls)) {
        hangForGood("open");
    }
    for (const auto& device : g_devices) {
        if (name[0] == '\0' || device->profile.name == name) {
            auto* s = new Session;
            s->profile = &device->profile;
            buildOptions(*s);
            *handle = s;
            return SANE_STATUS_GOOD;
        }
    }
    return SANE_STATUS_INVAL;
}

void sane_fakescan_cancel(SANE_Handle handle)
{
    Session& s = *session(handle);
    const std::lock_guard<std::mutex> guard(s.lock);
    if (s.scanning && std::this_thread::get_id() != s.scanThread) {
        ++s.foreignCancels;
        s.wedged = s.readersInside > 0;
    }
    stopReleaser(s);
    s.cancelled = s.scanning;
    s.scanning = false;
    s.page = 0;
    writeStats(s);
}

void sane_fakescan_close(SANE_Handle handle)
{
    Session* s = session(handle);
    const std::string name = s->profile->name;
    noteCall("close " + name);
    if (hangDue("close", ++g_closeCalls)) {
        hangForGood("close");
    }
    ++g_closing;
    long starts = 0;
    {
        const std::lock_guard<std::mutex> guard(s->lock);
        starts = s->starts;
    }
    if (starts > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(s->profile->number("close-ms", 0)));
    }
    sane_fakescan_cancel(handle);
    delete s;
    --g_closing;
    note("closed " + name);
}

const SANE_Option_Descriptor* sane_fakescan_get_option_descriptor(SANE_Handle handle, SANE_Int option)
{
    Session& s = *session(handle);
    if (option < 0 || static_cast<size_t>(option) >= s.present.size()) {
        return nullptr;
    }
    return &s.descriptors[s.present[static_cast<size_t>(option)]];
}

SANE_Status sane_fakescan_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                         SANE_Int* info)
{
    Session& s = *session(handle);
    const std::lock_guard<std::mutex> guard(s.lock);
    if (info) {
        *info = 0;
    }
    if (option < 0 || static_cast<size_t>(option) >= s.present.size() || !value) {
        return SANE_STATUS_INVAL;
    }
    const int which = s.present[static_cast<size_t>(option)];
    std::string* text = which == OptSource ? &s.source : which == OptMode ? &s.mode : nullptr;
    const std::vector<std::string>* allowed = which == OptSource ? &s.sourceValues : &s.modeValues;
    if (action == SANE_ACTION_GET_VALUE) {
        if (which == OptCount) {
            *static_cast<SANE_Word*>(value) = static_cast<SANE_Word>(s.present.size());
        } else if (which == OptResolution) {
            *static_cast<SANE_Word*>(value) = s.resolution;
        } else if (which == OptArea) {
            *static_cast<SANE_Word*>(value) = s.area;
        } else if (text) {
            std::strcpy(static_cast<char*>(value), text->c_str());
        } else {
            return SANE_STATUS_INVAL;
        }
        return SANE_STATUS_GOOD;
    }
    if (action != SANE_ACTION_SET_VALUE || s.scanning) {
        return SANE_STATUS_INVAL;
    }
    if (which == OptResolution) {
        const SANE_Word wanted = *static_cast<SANE_Word*>(value);
        if (std::find(s.resolutionList.begin() + 1, s.resolutionList.end(), wanted) ==
            s.resolutionList.end()) {
            return SANE_STATUS_INVAL;
        }
        s.resolution = wanted;
        s.sets.push_back(std::string("resolution=") + std::to_string(wanted));
        return SANE_STATUS_GOOD;
    }
    if (which == OptArea) {
        const SANE_Word wanted = *static_cast<SANE_Word*>(value);
        if (wanted < s.areaRange.min || wanted > s.areaRange.max) {
            return SANE_STATUS_INVAL;
        }
        s.area = wanted;
        s.sets.push_back(std::string("br-x=") + std::to_string(wanted));
        return SANE_STATUS_GOOD;
    }
    if (!text) {
        return SANE_STATUS_INVAL;
    }
    const std::string wanted(static_cast<const char*>(value));
    if (std::find(allowed->begin(), allowed->end(), wanted) == allowed->end()) {
        return SANE_STATUS_INVAL;
    }
    *text = wanted;
    s.sets.push_back(std::string(s.descriptors[which].name) + "=" + wanted);
    if (which == OptSource && s.profile->number("reload", 0)) {
        // A new source brings its own scan area and resolutions.
        s.area = s.areaRange.max;
        if (!s.resolutionList.empty()) {
            s.resolution = s.resolutionList[1];
        }
        if (info) {
            *info = SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
        }
    }
    return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_get_parameters(SANE_Handle handle, SANE_Parameters* params)
{
    Session& s = *session(handle);
    const std::lock_guard<std::mutex> guard(s.lock);
    computeParameters(s);
    *params = s.params;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_start(SANE_Handle handle)
{
    Session& s = *session(handle);
    std::unique_lock<std::mutex> guard(s.lock);
    stopReleaser(s);
    ++s.starts;
    if (s.page >= s.profile->number("sheets", 50)) {
        return SANE_STATUS_NO_DOCS;
    }
    if (hangDue("start", s.page + 1)) {
        guard.unlock();
        hangForGood("start");
    }
    if (const long pageMs = s.profile->number("page-ms", 0)) {
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(pageMs));
        guard.lock();
    }
    ++s.page;
    computeParameters(s);
    const size_t full = static_cast<size_t>(s.params.bytes_per_line) * static_cast<size_t>(s.params.lines);
    s.frameBytes =
        std::min(full, static_cast<size_t>(s.profile->number("short-bytes", static_cast<long>(full))));
    s.sent = 0;
    s.cancelled = false;
    s.endReported = false;
    s.nonBlocking = false;
    s.scanning = true;
    s.scanThread = std::this_thread::get_id();
    if (s.profile->number("nonblocking", 0)) {
        startReleaser(s);
    }
    if (cancelPointReached(s, "start", 0)) {
        cancelFromFrontEnd(guard);
    }
    return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length)
{
    Session& s = *session(handle);
    std::unique_lock<std::mutex> guard(s.lock);
    *length = 0;
    ++s.reads;
    if (s.scanning && s.sent == 0 && hangDue("read", s.page)) {
        guard.unlock();
        hangForGood("read");
    }
    if (s.profile->text("foreign-cancel") == "hang") {
        ++s.readersInside;
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        guard.lock();
        --s.readersInside;
        while (s.wedged) {
            guard.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            guard.lock();
        }
    }
    if (!s.scanning) {
        return SANE_STATUS_INVAL;
    }
    if (cancelPointReached(s, "read", s.sent) ||
        (s.sent >= s.frameBytes && cancelPointReached(s, "eof", 0))) {
        cancelFromFrontEnd(guard);
        if (s.cancelled) {
            return statusNamed(s.profile->text("after-cancel", "INVAL"));
        }
    }
    const Profile& p = *s.profile;
    const size_t jamBytes = static_cast<size_t>(p.number("jam-bytes", -1));
    const bool jamPage = p.number("jam-page", 0) == s.page;
    if (jamPage && s.sent >= jamBytes) {
        return statusNamed(p.text("jam-status", "JAMMED"));
    }
    if (p.number("silent-page", 0) == s.page && s.sent >= static_cast<size_t>(p.number("silent-bytes", 0))) {
        ++s.emptyReads;
        return SANE_STATUS_GOOD;
    }
    if (s.sent >= s.frameBytes) {
        if (!s.endReported) {
            s.endReported = true;
            return SANE_STATUS_EOF;
        }
        return statusNamed(p.text("after-end", "EOF"));
    }
    if (!takeToken(s)) {
        ++s.emptyReads;
        return SANE_STATUS_GOOD;
    }
    size_t count = std::min(
        {static_cast<size_t>(max_length), static_cast<size_t>(p.number("chunk", 64)), s.frameBytes - s.sent});
    if (jamPage && jamBytes > s.sent) {
        count = std::min(count, jamBytes - s.sent);
    }
    for (size_t i = 0; i < count; ++i) {
        data[i] = frameByte(s, s.sent + i);
    }
    s.sent += count;
    *length = static_cast<SANE_Int>(count);
    return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking)
{
    Session& s = *session(handle);
    const std::lock_guard<std::mutex> guard(s.lock);
    if (!s.scanning) {
        return SANE_STATUS_INVAL;
    }
    if (non_blocking && !s.profile->number("nonblocking", 0)) {
        return SANE_STATUS_UNSUPPORTED;
    }
    s.nonBlocking = non_blocking;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_fakescan_get_select_fd(SANE_Handle handle, SANE_Int* fd)
{
    Session& s = *session(handle);
    const std::lock_guard<std::mutex> guard(s.lock);
    if (!s.scanning || !s.profile->number("select-fd", 0) || s.pipeFd[0] < 0) {
        return SANE_STATUS_UNSUPPORTED;
    }
    *fd = s.pipeFd[0];
    return SANE_STATUS_GOOD;
}
}
