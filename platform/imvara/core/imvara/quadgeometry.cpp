/*
 * Geometry for four-cornered outlines in image coordinates, with y pointing down. orderCorners
 * puts the corners clockwise, starting at the one that begins the most nearly horizontal
 * left-to-right edge. topEdgeAngle, uprightRect and refineCorners rely on that order. quadArea and
 * overlapArea measure quads, and isConvexQuad rejects twisted or flat ones. refineCorners moves
 * each corner onto lines fitted to a contour and gives back its input unchanged whenever a step
 * fails.
 */
#include "imvara/quadgeometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace imvara {

namespace {

constexpr double kPi = 3.14159265358979323846;

double edgeDirection(const cv::Point2f& from, const cv::Point2f& to)
{
    return std::atan2(double(to.y - from.y), double(to.x - from.x)) * 180.0 / kPi;
}

// Folds any edge direction into (-45, 45], so a side at 100 degrees reads as 10 and one at -45
// reads as 45; the tilt comes out the same whichever side is measured.
double foldAngle(double degrees)
{
    while (degrees > 45.0)
        degrees -= 90.0;
    while (degrees <= -45.0)
        degrees += 90.0;
    return degrees;
}

double distance(const cv::Point2f& a, const cv::Point2f& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

struct Line
{
    cv::Point2d point;
    cv::Point2d direction; // unit length
};

// Solves a.point + t·a.direction = b.point + s·b.direction for t by cross products; nearly
// parallel lines, with a cross product below 1e-6, get no meeting point.
bool intersect(const Line& a, const Line& b, cv::Point2d& out)
{
    const double cross = a.direction.x * b.direction.y - a.direction.y * b.direction.x;
    if (std::abs(cross) < 1e-6)
        return false;
    const cv::Point2d d = b.point - a.point;
    const double t = (d.x * b.direction.y - d.y * b.direction.x) / cross;
    out = a.point + t * a.direction;
    return true;
}

} // namespace

Quad orderCorners(const Quad& quad)
{
    cv::Point2f centre(0, 0);
    for (const auto& p : quad)
        centre += p;
    centre *= 0.25f;

    // With y pointing down, a rising atan2 angle turns clockwise on screen.
    Quad sorted = quad;
    std::sort(sorted.begin(), sorted.end(), [&](const cv::Point2f& a, const cv::Point2f& b) {
        return std::atan2(a.y - centre.y, a.x - centre.x) < std::atan2(b.y - centre.y, b.x - centre.x);
    });

    // The start is the edge running most nearly rightward, costing its absolute direction; edges
    // outside (-45, 45] cost 1000 more, so any edge in range wins. For corners (0,0), (10,0),
    // (10,10), (0,10), the centre is (5,5), the sort keeps that order, and edge 0 at 0 degrees is
    // the start.
    int start = 0;
    double best = 1e9;
    for (int k = 0; k < 4; ++k) {
        const double direction = edgeDirection(sorted[k], sorted[(k + 1) % 4]);
        // An edge at exactly -45 degrees belongs to the next side, as the folded angle does.
        const double cost =
            (direction > -45.0 && direction <= 45.0) ? std::abs(direction) : 1000.0 + std::abs(direction);
        if (cost < best) {
            best = cost;
            start = k;
        }
    }
    Quad ordered;
    for (int k = 0; k < 4; ++k)
        ordered[k] = sorted[(start + k) % 4];
    return ordered;
}

float topEdgeAngle(const Quad& orderedQuad)
{
    return float(foldAngle(edgeDirection(orderedQuad[0], orderedQuad[1])));
}

double quadArea(const Quad& quad)
{
    // Shoelace sum: for the square above, twice = 0 + 100 + 100 + 0 = 200, giving area 100. The
    // absolute value makes the result independent of winding.
    double twice = 0;
    for (int k = 0; k < 4; ++k) {
        const auto& a = quad[k];
        const auto& b = quad[(k + 1) % 4];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::abs(twice) / 2.0;
}

bool isConvexQuad(const Quad& quad)
{
    std::vector<cv::Point2f> points(quad.begin(), quad.end());
    // The area floor also rejects quads whose corners coincide or lie on one line.
    return cv::isContourConvex(points) && quadArea(quad) > 0.5;
}

double overlapArea(const Quad& a, const Quad& b)
{
    std::vector<cv::Point2f> pa(a.begin(), a.end());
    std::vector<cv::Point2f> pb(b.begin(), b.end());
    std::vector<cv::Point2f> shared;
    // With handleNested true, one quad lying wholly inside the other counts as overlap; both quads
    // must be convex. A non-positive result means no intersection and becomes 0.
    const float area = cv::intersectConvexConvex(pa, pb, shared, true);
    return area > 0 ? double(area) : 0.0;
}

cv::Rect uprightRect(const Quad& orderedQuad, double tolerance)
{
    // Corners 0 and 2, top-left and bottom-right in ordered form, set the rectangle; every corner
    // must then lie within tolerance of its rectangle corner, or an empty Rect comes back.
    const int left = int(std::lround(orderedQuad[0].x));
    const int top = int(std::lround(orderedQuad[0].y));
    const int right = int(std::lround(orderedQuad[2].x));
    const int bottom = int(std::lround(orderedQuad[2].y));
    if (right <= left || bottom <= top)
        return {};
    const Quad upright = {cv::Point2f(float(left), float(top)), cv::Point2f(float(right), float(top)),
                          cv::Point2f(float(right), float(bottom)), cv::Point2f(float(left), float(bottom))};
    for (int k = 0; k < 4; ++k) {
        if (distance(orderedQuad[k], upright[k]) > tolerance)
            return {};
    }
    return cv::Rect(left, top, right - left, bottom - top);
}

Quad refineCorners(const std::vector<cv::Point>& contour, const Quad& orderedQuad)
{
    cv::Point2d centre(0, 0);
    for (const auto& p : orderedQuad)
        centre += cv::Point2d(p);
    centre *= 0.25;

    std::array<Line, 4> sides;
    for (int k = 0; k < 4; ++k) {
        const cv::Point2d a(orderedQuad[k]);
        const cv::Point2d b(orderedQuad[(k + 1) % 4]);
        const double length = cv::norm(b - a);
        // A side under 4 pixels is too short to fit, so the quad comes back unchanged, as it does
        // after every failure below.
        if (length < 4.0)
            return orderedQuad;
        const cv::Point2d along = (b - a) / length;
        const cv::Point2d across(-along.y, along.x);
        // The band around each side is 2 pixels wide for sides up to 100 pixels, and 2% of the
        // length beyond that.
        const double tolerance = std::max(2.0, 0.02 * length);

        // Only the middle of each side: near the corners the contour bends
        // round dog-ears and rounded card corners.
        std::vector<cv::Point2f> points;
        for (const auto& c : contour) {
            const cv::Point2d d = cv::Point2d(c) - a;
            const double t = d.dot(along);
            if (t < 0.1 * length || t > 0.9 * length)
                continue;
            if (std::abs(d.dot(across)) > tolerance)
                continue;
            points.emplace_back(float(c.x), float(c.y));
        }
        if (points.size() < 5)
            return orderedQuad;

        cv::Vec4f fitted;
        // Least squares suffices: only points near the side take part.
        cv::fitLine(points, fitted, cv::DIST_L2, 0, 0.01, 0.01);
        // fitLine gives the direction first, then a point on the line.
        Line line{cv::Point2d(fitted[2], fitted[3]), cv::Point2d(fitted[0], fitted[1])};
        cv::Point2d outward(-line.direction.y, line.direction.x);
        if (outward.dot(line.point - centre) < 0)
            outward = -outward;
        // Shifts the fitted line half a pixel outward, away from the quad's centre.
        line.point += 0.5 * outward;
        sides[k] = line;
    }

    Quad refined;
    const double minSide =
        std::min({distance(orderedQuad[0], orderedQuad[1]), distance(orderedQuad[1], orderedQuad[2]),
                  distance(orderedQuad[2], orderedQuad[3]), distance(orderedQuad[3], orderedQuad[0])});
    // A corner may move at most 8% of the shortest side, and never less than 3 pixels: 8 for a
    // shortest side of 100. A larger jump is refused and the input is kept.
    const double maxMove = std::max(3.0, 0.08 * minSide);
    for (int k = 0; k < 4; ++k) {
        cv::Point2d corner;
        // Corner k is where the side ending at it, (k+3)%4, meets the side starting from it.
        if (!intersect(sides[(k + 3) % 4], sides[k], corner))
            return orderedQuad;
        if (cv::norm(corner - cv::Point2d(orderedQuad[k])) > maxMove)
            return orderedQuad;
        refined[k] = cv::Point2f(float(corner.x), float(corner.y));
    }
    return refined;
}

} // namespace imvara
