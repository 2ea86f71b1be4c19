#include "imvara/documentdetector.h"

#include "imvara/detectionmasks.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace imvara {

namespace {

// The reduced copy has at most about this many pixels on its long side: with
// the sides fitted to lines, enough for corners within a few full-size
// pixels of an A4 page at 300 dpi, and cheap beside reading the page once.
constexpr int kWorkSide = 640;
constexpr int kMinSide = 16;
// A document covers at least this share of the searched area (a small card on
// an A4 flatbed covers about 7 %), and not all of it.
constexpr double kMinAreaShare = 0.005;
constexpr double kMaxAreaShare = 0.97;
// A page with less grey-level spread than this holds nothing to find.
constexpr double kMinSpread = 4.0;
// The outline must be nearly convex and fill its quadrilateral.
constexpr double kMinSolidity = 0.90;
constexpr double kMinFill = 0.85;
// Each side of a document must stand out from its surroundings this much.
constexpr double kMinSideContrast = 6.0;
// Two outlines are the same document when they share this much of both areas.
constexpr double kSameShare = 0.90;
// A document is inside another when this much of it lies within the other.
constexpr double kNestedShare = 0.80;

struct Candidate
{
    Quad corners; // reduced-copy pixel coordinates
    double area = 0;
    double fill = 0;
};

bool sidesStandOut(const cv::Mat& blurred, const Quad& quad)
{
    double contrast[4];
    sideContrasts(blurred, quad.data(), contrast);
    int measured = 0;
    for (double c : contrast) {
        if (c < 0)
            continue;
        if (c < kMinSideContrast)
            return false;
        ++measured;
    }
    return measured >= 2;
}

bool candidateFrom(const std::vector<cv::Point>& contour, const cv::Mat& blurred, Candidate& out)
{
    const double imageArea = double(blurred.total());
    const double area = cv::contourArea(contour);
    if (area < kMinAreaShare * imageArea || area > kMaxAreaShare * imageArea)
        return false;
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double hullArea = cv::contourArea(hull);
    if (hullArea <= 0 || area / hullArea < kMinSolidity)
        return false;

    Quad quad;
    std::vector<cv::Point> polygon;
    cv::approxPolyDP(hull, polygon, 0.02 * cv::arcLength(hull, true), true);
    if (polygon.size() == 4 && cv::isContourConvex(polygon)) {
        for (int k = 0; k < 4; ++k)
            quad[k] = cv::Point2f(polygon[k]);
    } else {
        // Rounded or torn corners: the tightest rectangle round the outline.
        cv::Point2f box[4];
        cv::minAreaRect(hull).points(box);
        std::copy(box, box + 4, quad.begin());
    }
    quad = orderCorners(quad);
    const double quadSize = quadArea(quad);
    if (quadSize <= 0 || area / quadSize < kMinFill)
        return false;

    quad = refineCorners(contour, quad);
    if (!isConvexQuad(quad) || !sidesStandOut(blurred, quad))
        return false;
    out.corners = quad;
    out.area = quadArea(quad);
    out.fill = area / out.area;
    return true;
}

void collectCandidates(const cv::Mat& mask, const cv::Mat& blurred, std::vector<Candidate>& candidates)
{
    if (mask.empty())
        return;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    for (const auto& contour : contours) {
        Candidate candidate;
        if (candidateFrom(contour, blurred, candidate))
            candidates.push_back(candidate);
    }
}

// Keeps one outline per document (the one that fills its quadrilateral best)
// and drops outlines inside another: a photo on a page is part of the page.
std::vector<Candidate> separateDocuments(std::vector<Candidate> candidates)
{
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.area > b.area; });
    std::vector<Candidate> kept;
    for (const auto& candidate : candidates) {
        bool drop = false;
        for (auto& k : kept) {
            const double shared = overlapArea(candidate.corners, k.corners);
            if (shared >= kSameShare * candidate.area && shared >= kSameShare * k.area) {
                if (std::abs(1.0 - candidate.fill) < std::abs(1.0 - k.fill))
                    k = candidate;
                drop = true;
                break;
            }
            if (shared >= kNestedShare * candidate.area) {
                drop = true;
                break;
            }
        }
        if (!drop)
            kept.push_back(candidate);
    }
    return kept;
}

DocumentArea toImageArea(const Candidate& candidate, int factor, const cv::Rect& searched)
{
    DocumentArea area;
    for (int k = 0; k < 4; ++k) {
        // A reduced pixel index i stands for the full-size span [i f, (i + 1) f).
        const float x = (candidate.corners[k].x + 0.5f) * float(factor);
        const float y = (candidate.corners[k].y + 0.5f) * float(factor);
        area.corners[k] = cv::Point2f(std::clamp(x, 0.0f, float(searched.width)) + float(searched.x),
                                      std::clamp(y, 0.0f, float(searched.height)) + float(searched.y));
    }
    const cv::Rect upright = uprightRect(area.corners, 1.0);
    if (!upright.empty()) {
        area.corners = {cv::Point2f(upright.tl()), cv::Point2f(float(upright.br().x), float(upright.y)),
                        cv::Point2f(upright.br()), cv::Point2f(float(upright.x), float(upright.br().y))};
        area.angle = 0.0f;
    } else {
        area.angle = topEdgeAngle(area.corners);
    }
    return area;
}

} // namespace

std::vector<DocumentArea> detectDocuments(const cv::Mat& image, const cv::Rect& region)
{
    if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3))
        return {};
    const cv::Rect whole(0, 0, image.cols, image.rows);
    const cv::Rect searched = region.empty() ? whole : (region & whole);
    if (searched.width < kMinSide || searched.height < kMinSide)
        return {};

    // A whole-number factor; each reduced pixel is sampled from the middle of
    // its block (the mean of the middle four pixels for an even factor), which
    // costs a fraction of averaging whole blocks and is steady enough once
    // blurred.
    const int factor = std::max(1, (std::max(searched.width, searched.height) + kWorkSide - 1) / kWorkSide);
    const cv::Size reducedSize(searched.width / factor, searched.height / factor);
    if (reducedSize.width < kMinSide || reducedSize.height < kMinSide)
        return {};
    cv::Mat reduced;
    cv::resize(image(cv::Rect(searched.tl(), reducedSize * factor)), reduced, reducedSize, 0, 0,
               cv::INTER_LINEAR);
    if (reduced.channels() == 3)
        cv::cvtColor(reduced, reduced, cv::COLOR_BGR2GRAY);
    cv::Mat blurred;
    cv::GaussianBlur(reduced, blurred, {5, 5}, 0);

    cv::Scalar mean, spread;
    cv::meanStdDev(blurred, mean, spread);
    if (spread[0] < kMinSpread)
        return {};

    // Sheets that differ in brightness from their background are found from
    // that alone; only where that finds nothing (a white page on a white lid)
    // are the costlier edge lines traced.
    std::vector<Candidate> candidates;
    collectCandidates(brightnessForeground(blurred), blurred, candidates);
    if (candidates.empty())
        collectCandidates(edgeEnclosedRegions(blurred), blurred, candidates);

    std::vector<DocumentArea> areas;
    for (const auto& candidate : separateDocuments(std::move(candidates)))
        areas.push_back(toImageArea(candidate, factor, searched));
    sortReadingOrder(areas);
    return areas;
}

void sortReadingOrder(std::vector<DocumentArea>& areas)
{
    struct Placed
    {
        DocumentArea area;
        cv::Rect2f box;
        cv::Point2f centre;
    };
    std::vector<Placed> placed;
    for (const auto& area : areas) {
        float left = area.corners[0].x, right = left, top = area.corners[0].y, bottom = top;
        for (const auto& p : area.corners) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        const cv::Rect2f box(left, top, right - left, bottom - top);
        placed.push_back({area, box, (box.tl() + box.br()) * 0.5f});
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.centre.y < b.centre.y; });

    // A row is the run of areas whose centres lie within the height of the row's first area.
    areas.clear();
    size_t rowStart = 0;
    while (rowStart < placed.size()) {
        const float rowBottom = placed[rowStart].box.br().y;
        size_t rowEnd = rowStart + 1;
        while (rowEnd < placed.size() && placed[rowEnd].centre.y <= rowBottom)
            ++rowEnd;
        std::sort(placed.begin() + long(rowStart), placed.begin() + long(rowEnd),
                  [](const Placed& a, const Placed& b) { return a.centre.x < b.centre.x; });
        for (size_t k = rowStart; k < rowEnd; ++k)
            areas.push_back(placed[k].area);
        rowStart = rowEnd;
    }
}

} // namespace imvara
