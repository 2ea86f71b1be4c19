/*
 * Emulates a USB camera's two V4L2 nodes inside the process: the capture node that V4L2EMU_DEVICE
 * names, and the node numbered one after it, which only reports metadata. instance() builds the
 * one camera from the environment. open hands out eventfd descriptors as handles, so select() and
 * poll() wait on real descriptors; ioctl, mmap, close and readyEvents then act on state kept under
 * m_mutex. A handle that sets the format or requests buffers becomes the owner, and only the owner
 * may queue, stream and dequeue. STREAMON starts a producer thread that fills queued buffers at
 * the mode's rate, and setFaults injects busy, refused, stalled or unplugged behaviour.
 */
#include "emulatedcamera.h"

#include "realcalls.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include <fcntl.h>
#include <linux/version.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace v4l2emu {

namespace {

// What the driver makes of a product name longer than the card field.
const char kDefaultCard[] = "5MP Document Camera: 5MP Document Camera";
// Both nodes report this same bus_info and the same card, as nodes of one device do.
const char kBusInfo[] = "usb-0000:00:14.0-2";
// Upper bound for a REQBUFS count; requestBuffers clamps the asked count into 2..32.
constexpr uint32_t kMaxBuffers = 32;
// Buffer size reported for the metadata format; no metadata buffers are ever allocated.
constexpr uint32_t kMetaBufferSize = 10240;

// One discrete size with its single frame rate; ENUM_FRAMEINTERVALS, G_PARM and the producer all
// use only this rate.
struct Mode
{
    uint32_t width;
    uint32_t height;
    uint32_t fps;
};

// In the order the camera's descriptors give them, its default first. MJPG
// offers more sizes and higher rates than the USB bus carries uncompressed.
const Mode kYuyvModes[] = {{640, 480, 30}, {1280, 720, 10}, {800, 600, 20}, {1024, 768, 10}, {1600, 1200, 5}};
// ENUM_FRAMESIZES reports these in this order, largest first, so a client has to sort them itself.
const Mode kMjpgModes[] = {{2592, 1944, 15}, {640, 480, 30},   {800, 600, 30},
                           {1024, 768, 30},  {1280, 720, 30},  {1280, 960, 30},
                           {1600, 1200, 30}, {1920, 1080, 30}, {2048, 1536, 15}};

// flags goes out through ENUM_FMT; modes and count are the sizes offered in this format.
struct Format
{
    uint32_t fourcc;
    const char* description;
    uint32_t flags;
    const Mode* modes;
    std::size_t count;
};

// YUYV first, as most cameras list it.
const Format kFormats[] = {
    {V4L2_PIX_FMT_YUYV, "YUYV 4:2:2", 0, kYuyvModes, std::size(kYuyvModes)},
    {V4L2_PIX_FMT_MJPEG, "Motion-JPEG", V4L2_FMT_FLAG_COMPRESSED, kMjpgModes, std::size(kMjpgModes)}};

// Returns null for a fourcc the camera does not offer. m_fourcc is only ever set from kFormats or
// from tryFormat's result, so lookups of it always succeed.
const Format* formatOf(uint32_t fourcc)
{
    for (const Format& format : kFormats)
        if (format.fourcc == fourcc)
            return &format;
    return nullptr;
}

// The driver's choice for a size it does not offer: the offered one whose
// area differs least from the asked one.
const Mode& nearestMode(const Format& format, uint32_t width, uint32_t height)
{
    // Starting at the first mode means a format always yields one. The distance is the area of the
    // two rectangles' symmetric difference when both share a corner; on a tie the earlier mode is
    // kept. For 1000x700 in MJPG: 1024x768 gives 786432+700000-1400000 = 86432, 800x600 gives
    // 220000 and 1280x720 gives 221600, so 1024x768 wins.
    const Mode* best = &format.modes[0];
    uint64_t bestDistance = UINT64_MAX;
    for (std::size_t i = 0; i < format.count; ++i) {
        const Mode& mode = format.modes[i];
        const uint64_t overlap = uint64_t(std::min(mode.width, width)) * std::min(mode.height, height);
        const uint64_t distance = uint64_t(mode.width) * mode.height + uint64_t(width) * height - 2 * overlap;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &mode;
        }
    }
    return *best;
}

// Two bytes per pixel, used for MJPG as well, so a compressed frame fits too; 640x480 gives 614400
// bytes.
uint32_t imageSize(uint32_t width, uint32_t height)
{
    return width * height * 2;
}

void describeFormat(v4l2_pix_format& pix, const Format& format, const Mode& mode)
{
    std::memset(&pix, 0, sizeof pix);
    pix.width = mode.width;
    pix.height = mode.height;
    pix.pixelformat = format.fourcc;
    pix.field = V4L2_FIELD_NONE;
    // Compressed frames have no line stride, so bytesperline is 0 for MJPG.
    pix.bytesperline = format.fourcc == V4L2_PIX_FMT_YUYV ? mode.width * 2 : 0;
    pix.sizeimage = imageSize(mode.width, mode.height);
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    pix.priv = V4L2_PIX_FMT_PRIV_MAGIC;
}

// Rewrites the asked format in place to the one the camera would take; nothing is stored here.
void tryFormat(v4l2_format& format, unsigned faults)
{
    uint32_t fourcc = format.fmt.pix.pixelformat;
    // Under REFUSE_YUYV a YUYV request is answered with MJPEG, and the caller sees the change only
    // in pixelformat.
    if (fourcc == V4L2_PIX_FMT_YUYV && (faults & V4L2EMU_REFUSE_YUYV))
        fourcc = V4L2_PIX_FMT_MJPEG;
    const Format* chosen = formatOf(fourcc);
    // An unknown fourcc falls back to the first listed format, YUYV.
    if (!chosen)
        chosen = &kFormats[0];
    describeFormat(format.fmt.pix, *chosen,
                   nearestMode(*chosen, format.fmt.pix.width, format.fmt.pix.height));
}

// Zero-fills the field and copies at most size-1 bytes, so the text is always terminated and cut
// to fit, as a long card name is.
void copyText(uint8_t* field, std::size_t size, const std::string& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Sets errno and returns -1, the shape of a failed system call.
int fail(int error)
{
    errno = error;
    return -1;
}

std::string baseName(const std::string& path)
{
    // For a path without a slash, rfind gives npos, npos+1 wraps to 0, and the whole path is
    // returned.
    return path.substr(path.rfind('/') + 1);
}

} // namespace

EmulatedCamera* EmulatedCamera::instance()
{
    // Never destroyed: a program that closes its camera in a static
    // destructor must still find it.
    static EmulatedCamera* const camera = []() -> EmulatedCamera* {
        // Without V4L2EMU_DEVICE the camera is null and nothing is emulated.
        const char* device = std::getenv("V4L2EMU_DEVICE");
        if (!device || !*device)
            return nullptr;
        const std::string path(device);
        const std::size_t at = path.rfind("/video");
        char* end = nullptr;
        // For /dev/video4, at is 4 and the digits after "/video" parse to 4, so the metadata node
        // becomes /dev/video5.
        const long number = at == std::string::npos ? -1 : std::strtol(path.c_str() + at + 6, &end, 10);
        // Rejected: no "/video" in the path or "/video" at its very start, a negative number,
        // characters after the digits, or no digits at all.
        if (at == 0 || number < 0 || !end || *end != '\0' || end == path.c_str() + at + 6) {
            std::fprintf(stderr, "v4l2emu: V4L2EMU_DEVICE=%s is not a /dev/videoN path; nothing emulated\n",
                         device);
            return nullptr;
        }
        // V4L2EMU_CARD replaces the product name; copyText cuts either one to the card field.
        const char* card = std::getenv("V4L2EMU_CARD");
        return new EmulatedCamera(path, path.substr(0, at) + "/video" + std::to_string(number + 1),
                                  card && *card ? card : kDefaultCard);
    }();
    return camera;
}

// The camera starts at the first format's first mode, YUYV 640x480, the same default that
// setFaults restores after an unplug.
EmulatedCamera::EmulatedCamera(std::string capturePath, std::string metaPath, std::string card)
    : m_capturePath(std::move(capturePath)), m_metaPath(std::move(metaPath)), m_card(std::move(card)),
      m_fourcc(kFormats[0].fourcc), m_width(kFormats[0].modes[0].width), m_height(kFormats[0].modes[0].height)
{
}

bool EmulatedCamera::isNode(const char* path) const
{
    // An exact string match: a path that names the same node in another spelling is not
    // recognised.
    return path && (m_capturePath == path || m_metaPath == path);
}

bool EmulatedCamera::isNodeName(const char* name) const
{
    // Compares bare names, as directory listings give them.
    return name && (baseName(m_capturePath) == name || baseName(m_metaPath) == name);
}

bool EmulatedCamera::isFolder(const char* path) const
{
    if (!path)
        return false;
    // Trailing slashes are dropped but a lone "/" is kept, so "/dev/" and "/dev" both match the
    // capture node's folder.
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder == m_capturePath.substr(0, m_capturePath.rfind('/'));
}

std::vector<std::string> EmulatedCamera::listedNames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unplugged camera vanishes from directory listings, so enumeration finds neither node.
    if (m_faults & V4L2EMU_UNPLUGGED)
        return {};
    return {baseName(m_capturePath), baseName(m_metaPath)};
}

bool EmulatedCamera::isHandle(int fd) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handles.count(fd) != 0;
}

int EmulatedCamera::open(const char* path, int flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool meta = m_metaPath == path;
    if (m_faults & V4L2EMU_UNPLUGGED)
        return fail(ENOENT);
    // BUSY affects only the capture node; the metadata node still opens.
    if (!meta && (m_faults & V4L2EMU_BUSY))
        return fail(EBUSY);
    // An eventfd is a real kernel descriptor, so select() and poll() can wait on it, and its
    // counter is raised when the handle should read as ready. Its blocking and close-on-exec flags
    // follow the open flags; dequeueBuffer reads the blocking flag back with fcntl.
    const int fd =
        eventfd(0, ((flags & O_NONBLOCK) ? EFD_NONBLOCK : 0) | ((flags & O_CLOEXEC) ? EFD_CLOEXEC : 0));
    // When eventfd fails, its errno is left for the caller.
    if (fd < 0)
        return -1;
    Handle handle;
    handle.meta = meta;
    m_handles[fd] = handle;
    ++m_handleCount;
    // Frames already waiting make the new handle readable too.
    updateReadiness();
    return fd;
}

int EmulatedCamera::close(int fd)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The real close runs whatever the lookup found; only a known handle changes the camera's
    // state.
    if (m_handles.erase(fd) != 0) {
        --m_handleCount;
        // Closing the handle that held the camera frees it, as the driver does.
        if (fd == m_owner) {
            m_owner = -1;
            // stopStreaming may release the lock to join the producer, so the buffers are freed
            // only after it returns.
            stopStreaming(lock);
            freeBuffers();
        }
    }
    lock.unlock();
    return RealCalls::get().close(fd);
}

int EmulatedCamera::ioctl(int fd, unsigned long request, void* argument)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto handle = m_handles.find(fd);
    // Checks run in this order: an unknown handle gets EBADF, a handle from before an unplug
    // ENODEV, then a null argument EFAULT.
    if (handle == m_handles.end())
        return fail(EBADF);
    if (handle->second.dead)
        return fail(ENODEV);
    if (!argument)
        return fail(EFAULT);
    if (handle->second.meta)
        return metaIoctl(request, argument);
    return captureIoctl(fd, request, argument, lock);
}

int EmulatedCamera::metaIoctl(unsigned long request, void* argument)
{
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(argument);
        std::memset(cap, 0, sizeof *cap);
        copyText(cap->driver, sizeof cap->driver, "uvcvideo");
        copyText(cap->card, sizeof cap->card, m_card);
        copyText(cap->bus_info, sizeof cap->bus_info, kBusInfo);
        cap->version = LINUX_VERSION_CODE;
        // device_caps describes this node alone and capabilities the whole device, so a caller
        // testing device_caps sees metadata capture without video capture.
        cap->device_caps = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING |
                            V4L2_CAP_EXT_PIX_FORMAT | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(argument);
        // Only index 0 of the metadata type exists; any other index ends an enumeration with
        // EINVAL.
        if (desc->type != V4L2_BUF_TYPE_META_CAPTURE || desc->index != 0)
            return fail(EINVAL);
        const uint32_t index = desc->index;
        std::memset(desc, 0, sizeof *desc);
        desc->index = index;
        desc->type = V4L2_BUF_TYPE_META_CAPTURE;
        desc->pixelformat = V4L2_META_FMT_UVC;
        copyText(desc->description, sizeof desc->description, "UVC Payload Header Metadata");
        return 0;
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: {
        auto* format = static_cast<v4l2_format*>(argument);
        if (format->type != V4L2_BUF_TYPE_META_CAPTURE)
            return fail(EINVAL);
        // Get, set and try all give back the one fixed metadata format, whatever was asked.
        std::memset(&format->fmt, 0, sizeof format->fmt);
        format->fmt.meta.dataformat = V4L2_META_FMT_UVC;
        format->fmt.meta.buffersize = kMetaBufferSize;
        return 0;
    }
    default:
        // Buffers of payload headers are not emulated: nobody here reads them.
        return fail(EINVAL);
    }
}

bool EmulatedCamera::mayControl(int fd) const
{
    // The IN_USE fault denies control to every handle, the owner included; otherwise a handle
    // controls the camera when nobody owns it or when it is the owner.
    return !(m_faults & V4L2EMU_IN_USE) && (m_owner == -1 || m_owner == fd);
}

int EmulatedCamera::captureIoctl(int fd, unsigned long request, void* argument,
                                 std::unique_lock<std::mutex>& lock)
{
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(argument);
        std::memset(cap, 0, sizeof *cap);
        copyText(cap->driver, sizeof cap->driver, "uvcvideo");
        copyText(cap->card, sizeof cap->card, m_card);
        copyText(cap->bus_info, sizeof cap->bus_info, kBusInfo);
        cap->version = LINUX_VERSION_CODE;
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
        cap->capabilities = cap->device_caps | V4L2_CAP_META_CAPTURE | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* desc = static_cast<v4l2_fmtdesc*>(argument);
        // The index runs over kFormats, so YUYV is reported at 0 and MJPG at 1.
        if (desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= std::size(kFormats))
            return fail(EINVAL);
        const Format& format = kFormats[desc->index];
        const uint32_t index = desc->index;
        std::memset(desc, 0, sizeof *desc);
        desc->index = index;
        desc->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        desc->flags = format.flags;
        desc->pixelformat = format.fourcc;
        copyText(desc->description, sizeof desc->description, format.description);
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* frame = static_cast<v4l2_frmsizeenum*>(argument);
        const Format* format = formatOf(frame->pixel_format);
        // Sizes come in descriptor order; an index past the last size ends the enumeration.
        if (!format || frame->index >= format->count)
            return fail(EINVAL);
        frame->type = V4L2_FRMSIZE_TYPE_DISCRETE;
        frame->discrete.width = format->modes[frame->index].width;
        frame->discrete.height = format->modes[frame->index].height;
        return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* interval = static_cast<v4l2_frmivalenum*>(argument);
        const Format* format = formatOf(interval->pixel_format);
        // Each size has exactly one interval, so only index 0 exists, and the size must match a
        // mode exactly rather than through nearestMode.
        if (!format || interval->index != 0)
            return fail(EINVAL);
        for (std::size_t i = 0; i < format->count; ++i) {
            if (format->modes[i].width == interval->width && format->modes[i].height == interval->height) {
                interval->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                // An interval of 1/fps seconds, so 30 fps is reported as 1/30.
                interval->discrete = {1, format->modes[i].fps};
                return 0;
            }
        }
        return fail(EINVAL);
    }
    case VIDIOC_G_FMT: {
        auto* format = static_cast<v4l2_format*>(argument);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        // m_fourcc always holds a fourcc from kFormats, so formatOf finds it here.
        const Format& current = *formatOf(m_fourcc);
        describeFormat(format->fmt.pix, current, nearestMode(current, m_width, m_height));
        return 0;
    }
    case VIDIOC_TRY_FMT: {
        auto* format = static_cast<v4l2_format*>(argument);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        tryFormat(*format, m_faults);
        return 0;
    }
    case VIDIOC_S_FMT:
        return setFormat(fd, argument);
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        // One rate per size: setting one gives that rate back.
        auto* parm = static_cast<v4l2_streamparm*>(argument);
        if (parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        // Only S_PARM is refused to a handle without control; the asked rate is ignored and the
        // mode's own rate reported back.
        if (request == VIDIOC_S_PARM && !mayControl(fd))
            return fail(EBUSY);
        std::memset(&parm->parm, 0, sizeof parm->parm);
        parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parm->parm.capture.timeperframe = {1, nearestMode(*formatOf(m_fourcc), m_width, m_height).fps};
        return 0;
    }
    case VIDIOC_REQBUFS:
        return requestBuffers(fd, argument);
    case VIDIOC_QUERYBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->index >= m_buffers.size())
            return fail(EINVAL);
        describe(buffer->index, argument);
        return 0;
    }
    case VIDIOC_QBUF:
        return queueBuffer(fd, argument);
    case VIDIOC_DQBUF:
        return dequeueBuffer(fd, argument, lock);
    case VIDIOC_STREAMON:
        return streamOn(fd, argument);
    case VIDIOC_STREAMOFF:
        return streamOff(fd, argument, lock);
    default:
        // Unknown requests fail with ENOTTY, as a driver answers a request it does not know.
        return fail(ENOTTY);
    }
}

int EmulatedCamera::setFormat(int fd, void* argument)
{
    auto* format = static_cast<v4l2_format*>(argument);
    if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return fail(EINVAL);
    // The driver refuses a new format while buffers of the old one exist,
    // and to every handle but the one that holds the camera.
    if (!mayControl(fd) || !m_buffers.empty())
        return fail(EBUSY);
    tryFormat(*format, m_faults);
    // The adjusted values are stored, so the caller's struct and the camera agree even when the
    // size was rounded or the format swapped.
    m_fourcc = format->fmt.pix.pixelformat;
    m_width = format->fmt.pix.width;
    m_height = format->fmt.pix.height;
    // Setting the format takes ownership; other handles then get EBUSY until this one closes or
    // the camera is unplugged.
    m_owner = fd;
    return 0;
}

int EmulatedCamera::requestBuffers(int fd, void* argument)
{
    auto* request = static_cast<v4l2_requestbuffers*>(argument);
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request->memory != V4L2_MEMORY_MMAP)
        return fail(EINVAL);
    // Reallocating while streaming is refused, so STREAMOFF must come first.
    if (!mayControl(fd) || m_streaming)
        return fail(EBUSY);
    // Buffers still mapped stay valid for their mapper, orphaned.
    freeBuffers();
    // Requesting buffers also takes ownership, even with a count of 0, which only releases the old
    // buffers.
    m_owner = fd;
    request->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
    if (request->count == 0)
        return 0;

    // A request for 1 buffer gets 2 and one for 100 gets 32; the granted count is written back.
    const uint32_t count = std::clamp<uint32_t>(request->count, 2, kMaxBuffers);
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t length = imageSize(m_width, m_height);
    // Each buffer starts on a page boundary so it can be mapped by its offset: 800x600 needs
    // 960000 bytes, rounded up to 235 pages of 4096, a stride of 962560.
    const std::size_t stride = (length + page - 1) / page * page;
    // All buffers live in one memfd. Clients map slices of it through mmap, while the camera keeps
    // its own whole mapping for the producer to write into.
    const int memoryFd = memfd_create("v4l2emu-buffers", MFD_CLOEXEC);
    if (memoryFd < 0)
        return fail(ENOMEM);
    void* memory = MAP_FAILED;
    if (ftruncate(memoryFd, off_t(stride * count)) == 0)
        memory =
            RealCalls::get().mmap(nullptr, stride * count, PROT_READ | PROT_WRITE, MAP_SHARED, memoryFd, 0);
    // On failure the memfd is closed and ENOMEM returned, leaving no buffers, since freeBuffers
    // already ran.
    if (memory == MAP_FAILED) {
        RealCalls::get().close(memoryFd);
        return fail(ENOMEM);
    }
    m_memoryFd = memoryFd;
    m_memory = static_cast<uint8_t*>(memory);
    m_memorySize = stride * count;
    m_buffers.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        m_buffers[i].offset = stride * i;
        m_buffers[i].length = length;
    }
    request->count = count;
    return 0;
}

void EmulatedCamera::describe(std::size_t index, void* argument) const
{
    const Buffer& buffer = m_buffers[index];
    auto* out = static_cast<v4l2_buffer*>(argument);
    std::memset(out, 0, sizeof *out);
    out->index = uint32_t(index);
    out->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    out->memory = V4L2_MEMORY_MMAP;
    out->m.offset = uint32_t(buffer.offset);
    out->length = uint32_t(buffer.length);
    out->bytesused = buffer.bytesUsed;
    out->field = V4L2_FIELD_NONE;
    out->sequence = buffer.sequence;
    out->timestamp = buffer.timestamp;
    // The flags announce monotonic timestamps, and produce takes them from CLOCK_MONOTONIC.
    out->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE;
    if (buffer.mappings > 0)
        out->flags |= V4L2_BUF_FLAG_MAPPED;
    if (buffer.state == Buffer::State::Queued)
        out->flags |= V4L2_BUF_FLAG_QUEUED;
    if (buffer.state == Buffer::State::Done)
        out->flags |= V4L2_BUF_FLAG_DONE;
    if (buffer.error)
        out->flags |= V4L2_BUF_FLAG_ERROR;
}

int EmulatedCamera::queueBuffer(int fd, void* argument)
{
    auto* buffer = static_cast<v4l2_buffer*>(argument);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP)
        return fail(EINVAL);
    // Only the owner queues, and nobody can queue under the IN_USE fault.
    if (m_owner != fd || (m_faults & V4L2EMU_IN_USE))
        return fail(EBUSY);
    // A buffer may be queued only while the application holds it, so queueing it twice fails with
    // EINVAL.
    if (buffer->index >= m_buffers.size() || m_buffers[buffer->index].state != Buffer::State::Dequeued)
        return fail(EINVAL);
    Buffer& queued = m_buffers[buffer->index];
    queued.state = Buffer::State::Queued;
    queued.bytesUsed = 0;
    queued.error = false;
    // The producer fills buffers in the order they were queued.
    m_queued.push_back(buffer->index);
    describe(buffer->index, argument);
    return 0;
}

int EmulatedCamera::dequeueBuffer(int fd, void* argument, std::unique_lock<std::mutex>& lock)
{
    auto* buffer = static_cast<v4l2_buffer*>(argument);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer->memory != V4L2_MEMORY_MMAP)
        return fail(EINVAL);
    if (m_owner != fd)
        return fail(EBUSY);
    for (;;) {
        // Checked again after every wake, so a STREAMOFF from another thread ends a blocked wait
        // with EINVAL.
        if (!m_streaming)
            return fail(EINVAL);
        if (!m_done.empty())
            break;
        // Non-blocking handles get EAGAIN at once; the flag is read from the eventfd itself, so a
        // later F_SETFL counts.
        if (fcntl(fd, F_GETFL) & O_NONBLOCK)
            return fail(EAGAIN);
        // Waiting releases the mutex. On wake the handle may have been closed or marked dead by an
        // unplug, which the checks below report.
        m_changed.wait(lock);
        const auto handle = m_handles.find(fd);
        if (handle == m_handles.end())
            return fail(EBADF);
        if (handle->second.dead)
            return fail(ENODEV);
    }
    const std::size_t index = m_done.front();
    m_done.pop_front();
    m_buffers[index].state = Buffer::State::Dequeued;
    describe(index, argument);
    // Drains the eventfds when this was the last finished buffer, so select stops reporting the
    // handles readable.
    updateReadiness();
    return 0;
}

int EmulatedCamera::streamOn(int fd, void* argument)
{
    if (*static_cast<const int*>(argument) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return fail(EINVAL);
    if (m_owner != fd || (m_faults & V4L2EMU_IN_USE))
        return fail(EBUSY);
    if (m_buffers.empty())
        return fail(EINVAL);
    // A repeated STREAMON succeeds without starting a second producer.
    if (m_streaming)
        return 0;
    // NO_BANDWIDTH fails STREAMON with ENOSPC and leaves the buffers allocated.
    if (m_faults & V4L2EMU_NO_BANDWIDTH)
        return fail(ENOSPC);
    m_streaming = true;
    m_stopProducer = false;
    ++m_streamOns;
    // The producer gets the format by value and keeps the one the stream started with; m_streamOns
    // counts only starts that got this far.
    m_producer = std::thread(&EmulatedCamera::produce, this, m_fourcc, m_width, m_height);
    return 0;
}

int EmulatedCamera::streamOff(int fd, void* argument, std::unique_lock<std::mutex>& lock)
{
    if (*static_cast<const int*>(argument) != V4L2_BUF_TYPE_VIDEO_CAPTURE)
        return fail(EINVAL);
    if (m_owner != fd)
        return fail(EBUSY);
    stopStreaming(lock);
    return 0;
}

void EmulatedCamera::stopStreaming(std::unique_lock<std::mutex>& lock)
{
    m_streaming = false;
    if (m_producer.joinable()) {
        m_stopProducer = true;
        m_changed.notify_all();
        // The thread is moved out and the lock released before joining, because the producer needs
        // the mutex to see m_stopProducer and leave its loop.
        std::thread producer = std::move(m_producer);
        lock.unlock();
        producer.join();
        lock.lock();
    }
    // Every buffer comes back to the application, filled or not.
    for (Buffer& buffer : m_buffers)
        buffer.state = Buffer::State::Dequeued;
    // Clearing both queues and notifying wakes any blocked DQBUF, which then returns EINVAL.
    m_queued.clear();
    m_done.clear();
    updateReadiness();
    m_changed.notify_all();
}

void EmulatedCamera::freeBuffers()
{
    // Only the camera's own mapping and the memfd are released. A client's mappings of the memfd
    // stay usable until it unmaps them, and they stay counted in m_mappings.
    if (m_memory)
        RealCalls::get().munmap(m_memory, m_memorySize);
    if (m_memoryFd >= 0)
        RealCalls::get().close(m_memoryFd);
    m_memory = nullptr;
    m_memoryFd = -1;
    m_memorySize = 0;
    m_buffers.clear();
    m_queued.clear();
    m_done.clear();
    // A new generation makes unmapped() ignore older mappings, so they never lower a new buffer's
    // count.
    ++m_generation;
}

void EmulatedCamera::updateReadiness()
{
    for (auto& [fd, handle] : m_handles) {
        // Dead handles always read as ready, so a waiting select() wakes and the next call sees
        // ENODEV; metadata handles never get frames.
        const bool ready = handle.dead || (!handle.meta && !m_done.empty());
        if (ready == handle.signalled)
            continue;
        uint64_t value = 1;
        // Writing 1 makes the eventfd readable, and reading drains its counter to 0. signalled
        // changes only when the call succeeded, so a failed one is tried again on the next update.
        const ssize_t done = ready ? write(fd, &value, sizeof value) : read(fd, &value, sizeof value);
        if (done == ssize_t(sizeof value))
            handle.signalled = ready;
    }
}

short EmulatedCamera::readyEvents(int fd, short events)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto handle = m_handles.find(fd);
    // POLLNVAL for a descriptor that is not one of the camera's handles.
    if (handle == m_handles.end())
        return POLLNVAL;
    if (handle->second.dead)
        return POLLERR | POLLHUP | POLLPRI;
    // Nothing to wait for on a queue that does not stream.
    if (handle->second.meta || !m_streaming)
        return POLLERR;
    if (!m_done.empty())
        return short(events & (POLLIN | POLLRDNORM));
    // Counts polls that found no finished buffer; state() reports the count, and the tests use it
    // to see that the library waited on an empty queue.
    ++m_emptyPolls;
    return 0;
}

void* EmulatedCamera::mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto handle = m_handles.find(fd);
    if (handle == m_handles.end()) {
        errno = EBADF;
        return MAP_FAILED;
    }
    if (handle->second.dead) {
        errno = ENODEV;
        return MAP_FAILED;
    }
    // Capture buffers are shared and readable, or not mapped at all.
    if (handle->second.meta || !(flags & MAP_SHARED) || !(protection & PROT_READ)) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        Buffer& buffer = m_buffers[i];
        // The offset must equal a buffer's start, and the length may be shorter than the buffer
        // but neither zero nor longer.
        if (off_t(buffer.offset) != offset || length == 0 || length > buffer.length)
            continue;
        // Maps the memfd itself with the caller's arguments, so the client sees the very bytes the
        // producer writes.
        void* mapped = RealCalls::get().mmap(address, length, protection, flags, m_memoryFd, offset);
        if (mapped != MAP_FAILED) {
            ++buffer.mappings;
            // Recorded with the current generation so that an unmap after freeBuffers leaves newer
            // buffers alone.
            m_mappings[mapped] = {m_generation, i};
        }
        return mapped;
    }
    errno = EINVAL;
    return MAP_FAILED;
}

void EmulatedCamera::unmapped(void* address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto mapping = m_mappings.find(address);
    if (mapping == m_mappings.end())
        return;
    // A mapping from an older generation is only forgotten, because its buffer no longer exists.
    if (mapping->second.generation == m_generation && mapping->second.index < m_buffers.size())
        --m_buffers[mapping->second.index].mappings;
    m_mappings.erase(mapping);
}

std::shared_ptr<const FrameSource> EmulatedCamera::sourceFor(uint32_t fourcc, uint32_t width, uint32_t height,
                                                             std::unique_lock<std::mutex>& lock)
{
    // The fourcc goes in the top 32 bits, the width at bit 16 and the height in the low 16; every
    // mode's sizes are below 65536, so the fields stay apart.
    const uint64_t key = uint64_t(fourcc) << 32 | uint64_t(width) << 16 | height;
    const auto known = m_sources.find(key);
    if (known != m_sources.end())
        return known->second;
    // Encoding a large frame takes a while; no other call waits for it.
    lock.unlock();
    auto source = std::make_shared<const FrameSource>(fourcc, width, height);
    lock.lock();
    // If another thread built the same source meanwhile, emplace keeps the first one and returns
    // it; sources stay cached for later streams.
    return m_sources.emplace(key, std::move(source)).first->second;
}

void EmulatedCamera::produce(uint32_t fourcc, uint32_t width, uint32_t height)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const std::shared_ptr<const FrameSource> source = sourceFor(fourcc, width, height, lock);
    // One period per frame at the mode's rate: 30 fps gives 33333 µs and 5 fps gives 200000 µs.
    const auto period =
        std::chrono::microseconds(1000000 / nearestMode(*formatOf(fourcc), width, height).fps);
    auto next = std::chrono::steady_clock::now() + period;
    uint32_t sequence = 0;
    // Waits until the next frame time or a stop; the mutex is held at all other times.
    while (!m_changed.wait_until(lock, next, [this] { return m_stopProducer; })) {
        // A camera keeps its rate: frames nobody took are lost, not late.
        next = std::max(next + period, std::chrono::steady_clock::now());
        // While stalled the schedule still ticks, but no frame is made and the sequence does not
        // advance.
        if (m_faults & V4L2EMU_STALL)
            continue;
        const FrameSource::Frame frame = source->frame(sequence);
        // The sequence counts every frame made, taken or not, so a slow reader sees gaps in it.
        ++sequence;
        if (m_queued.empty())
            continue;
        const std::size_t index = m_queued.front();
        m_queued.pop_front();
        Buffer& buffer = m_buffers[index];
        // A frame longer than the buffer is cut to the buffer's length.
        const std::size_t size = std::min(frame.size, buffer.length);
        std::memcpy(m_memory + buffer.offset, frame.data, size);
        buffer.bytesUsed = uint32_t(size);
        // The error flag comes from the frame source, which marks the damaged frames.
        buffer.error = frame.error;
        buffer.sequence = sequence - 1;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        buffer.timestamp = {now.tv_sec, now.tv_nsec / 1000};
        buffer.state = Buffer::State::Done;
        m_done.push_back(index);
        ++m_framesSent;
        // Marks the handles readable and wakes a DQBUF waiting in dequeueBuffer.
        updateReadiness();
        m_changed.notify_all();
    }
}

void EmulatedCamera::setFaults(unsigned faults)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Only the change into UNPLUGGED resets the camera; setting it again while already unplugged
    // does nothing more.
    const bool unplug = (faults & V4L2EMU_UNPLUGGED) && !(m_faults & V4L2EMU_UNPLUGGED);
    m_faults = faults;
    if (unplug) {
        // The handles open now belong to a device that no longer exists; a
        // camera plugged back in is a new device at its default format.
        for (auto& entry : m_handles)
            entry.second.dead = true;
        m_owner = -1;
        stopStreaming(lock);
        freeBuffers();
        m_fourcc = kFormats[0].fourcc;
        m_width = kFormats[0].modes[0].width;
        m_height = kFormats[0].modes[0].height;
    }
    // Runs on every change, so dead handles turn readable at once and a blocked DQBUF wakes to
    // find ENODEV.
    updateReadiness();
    m_changed.notify_all();
}

V4l2EmuState EmulatedCamera::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    V4l2EmuState state;
    // openHandles is the size of m_handles, not m_handleCount; mappings counts client mappings not
    // yet unmapped, orphaned ones included.
    state.openHandles = int(m_handles.size());
    state.mappings = int(m_mappings.size());
    state.streamOns = m_streamOns;
    state.framesSent = m_framesSent;
    state.emptyPolls = m_emptyPolls;
    state.streaming = m_streaming ? 1 : 0;
    state.fourcc = m_fourcc;
    state.width = m_width;
    state.height = m_height;
    return state;
}

} // namespace v4l2emu
