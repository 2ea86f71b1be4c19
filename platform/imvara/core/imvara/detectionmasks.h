#pragma once

#include <opencv2/core.hpp>

namespace imvara {

// The two views of a reduced, blurred grey page from which document outlines
// are taken. Each is empty when it cannot tell documents from their background.

// Otsu's split into two brightness classes, with the class that holds most of
// the image border as background: light sheets on a dark desk and dark cards
// on a light lid both come out as foreground.
cv::Mat brightnessForeground(const cv::Mat& blurredGrey);

// The regions enclosed by closed edge lines: a white page on a white lid shows
// only as a faint edge or shadow line.
cv::Mat edgeEnclosedRegions(const cv::Mat& blurredGrey);

// Mean contrast across the boundary of a candidate quadrilateral, per side;
// either a step in brightness or a line (shadow) on the boundary counts.
// A side that lies along the image border yields a negative value.
void sideContrasts(const cv::Mat& blurredGrey, const cv::Point2f corners[4], double contrast[4]);

} // namespace imvara
