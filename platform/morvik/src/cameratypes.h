#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvik {

struct FrameSize
{
    int width = 0;
    int height = 0;

    bool operator==(const FrameSize& other) const { return width == other.width && height == other.height; }
    bool operator!=(const FrameSize& other) const { return !(*this == other); }
};

// One video format as the library offers it: the four-character code, its
// name ("MJPG") and its frame sizes, ascending.
struct VideoFormat
{
    uint32_t fourcc = 0;
    std::string name;
    std::vector<FrameSize> sizes;
};

// What one attempt to read a frame gave.
enum class ReadResult
{
    Frame,   // a decoded frame
    Null,    // the camera sent a frame it could not deliver: hand over null data
    Timeout, // nothing yet
    Skipped, // a frame that could not be decoded (cameras send some at stream start)
    Gone,    // the camera was unplugged
    Failed   // the driver refused to hand over a frame
};

// Video formats the library can turn into R, G, B pixels.
constexpr uint32_t fourccOf(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kFourccMjpg = fourccOf('M', 'J', 'P', 'G');
constexpr uint32_t kFourccYuyv = fourccOf('Y', 'U', 'Y', 'V');

std::string fourccName(uint32_t fourcc);

} // namespace morvik
