#pragma once

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace imvara {

// Four corners in continuous image coordinates: pixel (x, y) covers
// [x, x + 1) x [y, y + 1), so a whole w x h image is (0, 0) .. (w, h).
using Quad = std::array<cv::Point2f, 4>;

// The corners clockwise on screen, starting with the corner whose outgoing edge
// runs nearest to "rightwards": top-left, top-right, bottom-right, bottom-left
// for any document turned by less than 45 degrees.
Quad orderCorners(const Quad& quad);

// The direction of the top edge (corner 0 to corner 1) in degrees, folded into
// (-45, 45]; positive when the document is turned clockwise on screen.
float topEdgeAngle(const Quad& orderedQuad);

double quadArea(const Quad& quad);
bool isConvexQuad(const Quad& quad);
// Area shared by two convex quadrilaterals.
double overlapArea(const Quad& a, const Quad& b);

// When every corner lies within tolerance of the corner of an upright
// rectangle with whole-pixel edges, that rectangle; else an empty one.
cv::Rect uprightRect(const Quad& orderedQuad, double tolerance);

// Moves each side of an approximate quadrilateral onto a line fitted through
// the contour points along it and intersects neighbouring sides; the sides
// are then pushed out by half a pixel, because contour points are the centres
// of the outermost pixels. Returns the approximation when a side has too few
// points or a corner would move too far.
Quad refineCorners(const std::vector<cv::Point>& contour, const Quad& orderedQuad);

} // namespace imvara
