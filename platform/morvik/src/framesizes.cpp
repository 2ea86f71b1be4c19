/*
 * Orders and fills in the frame sizes and video formats a camera reports. sizesInRange builds a
 * candidate list and leaves sortFrameSizes to drop, order and de-duplicate it.
 */
#include "framesizes.h"

#include <algorithm>

namespace morvik {

void sortFrameSizes(std::vector<FrameSize>& sizes)
{
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(),
                               [](const FrameSize& s) { return s.width <= 0 || s.height <= 0; }),
                sizes.end());
    std::sort(sizes.begin(), sizes.end(), [](const FrameSize& a, const FrameSize& b) {
        // The areas are computed in long long, so large widths and heights cannot overflow int.
        const long long areaA = 1LL * a.width * a.height;
        const long long areaB = 1LL * b.width * b.height;
        if (areaA != areaB)
            return areaA < areaB;
        return a.width < b.width;
    });
    // unique removes every duplicate because equal sizes end up adjacent: the same area and width
    // imply the same height.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
}

std::vector<FrameSize> sizesInRange(FrameSize minimum, FrameSize maximum, int stepWidth, int stepHeight)
{
    static const FrameSize common[] = {{320, 240},   {640, 480},   {800, 600},   {1024, 768},
                                       {1280, 720},  {1280, 960},  {1600, 1200}, {1920, 1080},
                                       {2048, 1536}, {2592, 1944}, {3264, 2448}, {3840, 2160}};
    // A step of 0 or 1 accepts any value; otherwise only minimum + k·step. With a minimum of 320
    // and a step of 64, 640 passes, but 800 does not, since 480 is not a multiple of 64.
    const auto onStep = [](int value, int low, int step) { return step <= 1 || (value - low) % step == 0; };
    // The range's two ends are always offered; an end without pixels is dropped by the sort.
    std::vector<FrameSize> sizes{minimum, maximum};
    for (const FrameSize& s : common) {
        if (s.width >= minimum.width && s.width <= maximum.width && s.height >= minimum.height &&
            s.height <= maximum.height && onStep(s.width, minimum.width, stepWidth) &&
            onStep(s.height, minimum.height, stepHeight))
            sizes.push_back(s);
    }
    sortFrameSizes(sizes);
    return sizes;
}

void sortFormats(std::vector<VideoFormat>& formats)
{
    // stable_partition keeps the given order within the MJPG group and within the rest.
    std::stable_partition(formats.begin(), formats.end(),
                          [](const VideoFormat& f) { return f.fourcc == kFourccMjpg; });
}

} // namespace morvik
