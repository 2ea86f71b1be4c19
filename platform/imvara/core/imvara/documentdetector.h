#pragma once

#include "imvara/quadgeometry.h"

#include <opencv2/core.hpp>

#include <vector>

namespace imvara {

struct DocumentArea
{
    Quad corners;       // top-left, top-right, bottom-right, bottom-left, in image coordinates
    float angle = 0.0f; // of the top edge, (-45, 45], exactly 0 for an upright area
};

// The documents lying in region of an 8-bit grey or colour image (an empty
// region means the whole image): sheets on a desk, a page on a flatbed lid,
// cards and receipts, at any rotation and with a camera's perspective. The
// areas come in reading order (rows, then left to right); a document inside
// another one is not reported. An empty result means no document was found.
std::vector<DocumentArea> detectDocuments(const cv::Mat& image, const cv::Rect& region);

// Puts areas in reading order: rows from top to bottom, each from left to right.
void sortReadingOrder(std::vector<DocumentArea>& areas);

} // namespace imvara
