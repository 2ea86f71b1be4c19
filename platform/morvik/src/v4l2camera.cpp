/*
 * Finds V4L2 capture cameras by listing the /dev/videoN nodes, opening each one briefly, checking
 * that it both captures and streams, and collecting its MJPG and YUYV formats with their frame
 * sizes. A node is kept only when at least one such format has a size. Each kept node becomes a
 * V4l2Camera holding its path, card name and formats. The probing descriptor is closed again, and
 * openStream later opens the node afresh through V4l2Stream::open.
 */
#include "v4l2camera.h"

#include "framesizes.h"
#include "v4l2stream.h"
#include "v4l2util.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <unistd.h>

namespace morvik {

namespace {

bool isDecodable(uint32_t fourcc)
{
    return fourcc == kFourccMjpg || fourcc == kFourccYuyv;
}

std::vector<FrameSize> frameSizesOf(int fd, uint32_t fourcc)
{
    std::vector<FrameSize> sizes;
    // Indices are asked for from 0 until the driver refuses one. Discrete sizes accumulate, while
    // a stepwise or continuous answer, which V4L2 gives only at index 0, replaces the list with
    // the sizes of its range and ends the loop.
    for (uint32_t i = 0;; ++i) {
        v4l2_frmsizeenum frame;
        std::memset(&frame, 0, sizeof frame);
        frame.index = i;
        frame.pixel_format = fourcc;
        if (xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &frame) != 0)
            break;
        if (frame.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back({int(frame.discrete.width), int(frame.discrete.height)});
            continue;
        }
        const auto& range = frame.stepwise;
        // A continuous range has no step of its own, so a step of 1 pixel is used in each
        // direction.
        const int stepW = frame.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : int(range.step_width);
        const int stepH = frame.type == V4L2_FRMSIZE_TYPE_CONTINUOUS ? 1 : int(range.step_height);
        sizes = sizesInRange({int(range.min_width), int(range.min_height)},
                             {int(range.max_width), int(range.max_height)}, stepW, stepH);
        break;
    }
    sortFrameSizes(sizes);
    return sizes;
}

std::vector<VideoFormat> formatsOf(int fd)
{
    std::vector<VideoFormat> formats;
    for (uint32_t i = 0;; ++i) {
        v4l2_fmtdesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.index = i;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd, VIDIOC_ENUM_FMT, &desc) != 0)
            break;
        if (!isDecodable(desc.pixelformat))
            continue;
        VideoFormat format;
        format.fourcc = desc.pixelformat;
        format.name = fourccName(desc.pixelformat);
        format.sizes = frameSizesOf(fd, desc.pixelformat);
        // A format whose size list comes back empty is dropped, so callers never see a format they
        // cannot open at any size.
        if (!format.sizes.empty())
            formats.push_back(format);
    }
    sortFormats(formats);
    return formats;
}

// The numbers of the /dev/videoN nodes, ascending.
std::vector<int> videoNodeNumbers()
{
    std::vector<int> numbers;
    DIR* dir = opendir("/dev");
    if (!dir)
        return numbers;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // A bare "video" is skipped, and strtol must consume every remaining character, so
        // "video12" gives 12 while a name like "video1x" is rejected.
        if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0')
            continue;
        char* end = nullptr;
        const long n = std::strtol(name + 5, &end, 10);
        if (*end == '\0' && n >= 0 && n < 4096)
            numbers.push_back(int(n));
    }
    closedir(dir);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

std::vector<std::shared_ptr<CameraDevice>> V4l2Camera::findAll()
{
    std::vector<std::shared_ptr<CameraDevice>> cameras;
    for (int number : videoNodeNumbers()) {
        const std::string path = "/dev/video" + std::to_string(number);
        const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            qWarning("%s cannot be opened: %s", path.c_str(), std::strerror(errno));
            continue;
        }
        v4l2_capability cap;
        std::memset(&cap, 0, sizeof cap);
        if (xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // With V4L2_CAP_DEVICE_CAPS set, device_caps describes this node alone rather than the
            // whole device, which keeps the metadata nodes of the same camera out.
            const uint32_t caps =
                (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                std::vector<VideoFormat> formats = formatsOf(fd);
                // card is a fixed array that need not end in NUL, so strnlen bounds the copy.
                const std::string card(reinterpret_cast<const char*>(cap.card),
                                       strnlen(reinterpret_cast<const char*>(cap.card), sizeof cap.card));
                if (formats.empty())
                    qWarning("%s (%s) offers neither MJPG nor YUYV, skipped", path.c_str(), card.c_str());
                else
                    cameras.push_back(
                        std::make_shared<V4l2Camera>(path, card.empty() ? path : card, formats));
            }
        }
        close(fd);
    }
    return cameras;
}

V4l2Camera::V4l2Camera(std::string nodePath, std::string driverName, std::vector<VideoFormat> formats)
    : m_nodePath(std::move(nodePath)), m_driverName(std::move(driverName)), m_formats(std::move(formats))
{
}

std::unique_ptr<VideoStream> V4l2Camera::openStream(const VideoFormat& format, FrameSize size, long& code)
{
    return V4l2Stream::open(m_nodePath, format.fourcc, size, code);
}

} // namespace morvik
