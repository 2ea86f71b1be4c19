#pragma once

#include "cameratypes.h"

#include <opencv2/core.hpp>

#include <string>

namespace morvik {

// What the virtual document camera looks at, drawn at any frame size in
// three bytes R, G, B per pixel. Documents keep their shape at every aspect.
class VirtualScene
{
public:
    // The desk's colour, R, G, B: wood, dark enough for a white page to stand out.
    static const cv::Scalar kDeskColour;
    static const cv::Scalar kPaperColour;

    // "page": an A4 page of cream paper turned 4 degrees clockwise, with a
    // folded corner, a heading, text lines and a red stamp; "multi": three cards; "blank": the desk alone;
    // anything else is the path of an image file, fitted onto the desk.
    // Empty when the image file does not load.
    static cv::Mat render(const std::string& scene, FrameSize size);
};

} // namespace morvik
