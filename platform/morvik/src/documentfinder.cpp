/*
 * Applies the crop-mode rule to the image library's document detection: unknown modes and empty
 * images yield no areas, and mode 1 keeps only the area whose quadrilateral is largest.
 */
#include "documentfinder.h"

#include <imvara/quadgeometry.h>

#include <algorithm>

namespace morvik {

std::vector<imvara::DocumentArea> DocumentFinder::find(const cv::Mat& image, int cropMode)
{
    if (cropMode < 1 || cropMode > 3 || image.empty())
        return {};
    std::vector<imvara::DocumentArea> areas = imvara::detectDocuments(image, cv::Rect());
    if (cropMode == 1 && areas.size() > 1) {
        const auto largest = std::max_element(areas.begin(), areas.end(), [](const auto& a, const auto& b) {
            return imvara::quadArea(a.corners) < imvara::quadArea(b.corners);
        });
        areas = {*largest};
    }
    return areas;
}

} // namespace morvik
