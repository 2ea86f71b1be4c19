#pragma once

#include "cameratypes.h"

#include <vector>

namespace morvik {

// Frame sizes ascending by area, equal areas by width, each size once; sizes
// without pixels are dropped. Callers take the last as the largest.
void sortFrameSizes(std::vector<FrameSize>& sizes);

// The sizes a camera with a continuous or stepwise size range is offered at:
// the common document-camera sizes that lie inside the range on its steps,
// plus the range's smallest and largest size.
std::vector<FrameSize> sizesInRange(FrameSize minimum, FrameSize maximum, int stepWidth, int stepHeight);

// Formats in the order the library offers them: MJPG first, then the others in
// their given order.
void sortFormats(std::vector<VideoFormat>& formats);

} // namespace morvik
