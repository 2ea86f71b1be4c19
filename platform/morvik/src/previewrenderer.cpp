/*
 * render runs on each full frame. It repeats document detection when the crop mode or frame size
 * changed or the interval has passed, then enlarges the centre by the zoom factor back to full
 * size. The stored outlines are mapped into that enlarged view before they are drawn. detect
 * shrinks the frame to a long side of at most 640 and converts it for the finder. It scales the
 * corners back to full-frame pixels, so that render never depends on the detection size.
 */
#include "previewrenderer.h"

#include "documentfinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace morvik {

// The colour is given in R, G, B order because outlines are drawn on the R, G, B preview.
const cv::Scalar PreviewRenderer::kOutlineColour(0, 230, 60);

namespace {

// Long side of the copy documents are looked for in: enough for an outline
// within a pixel or two of the preview, and quick at any frame size.
constexpr int kDetectionSide = 640;

} // namespace

cv::Mat PreviewRenderer::render(const cv::Mat& frame, int zoomStep, int cropMode)
{
    if (cropMode == 0) {
        // Resetting the mode makes the next frame with crop on detect at once.
        m_outlines.clear();
        m_detectedMode = 0;
    } else {
        const auto now = std::chrono::steady_clock::now();
        if (cropMode != m_detectedMode || frame.size() != m_detectedSize ||
            now - m_lastDetection >= kDetectionInterval) {
            detect(frame, cropMode);
            m_lastDetection = now;
        }
    }

    cv::Mat preview;
    const double factor = zoomFactor(std::clamp(zoomStep, 0, 8));
    cv::Point2f origin(0, 0);
    if (factor > 1.0) {
        // For 1920x1080 at step 4 the factor is 2, so the crop is 960x540 at origin (480, 270).
        const int w = std::max(1, int(std::lround(frame.cols / factor)));
        const int h = std::max(1, int(std::lround(frame.rows / factor)));
        origin = cv::Point2f(float((frame.cols - w) / 2), float((frame.rows - h) / 2));
        cv::resize(frame(cv::Rect(int(origin.x), int(origin.y), w, h)), preview, frame.size(), 0, 0,
                   cv::INTER_LINEAR);
    } else {
        preview = frame.clone();
    }

    // The line is at least 2 pixels wide and grows with the frame: 1920 wide gives 8.
    const int thickness = std::max(2, frame.cols / 240);
    // The same rounded crop width and height as above are used, so outlines line up with the
    // enlarged crop; at factor 1 both scales are 1.
    const float scaleX = float(frame.cols) / float(std::lround(frame.cols / factor));
    const float scaleY = float(frame.rows) / float(std::lround(frame.rows / factor));
    for (const imvara::Quad& quad : m_outlines) {
        std::vector<cv::Point> polygon;
        for (const cv::Point2f& p : quad)
            polygon.emplace_back(int(std::lround((p.x - origin.x) * scaleX)),
                                 int(std::lround((p.y - origin.y) * scaleY)));
        cv::polylines(preview, polygon, true, kOutlineColour, thickness, cv::LINE_AA);
    }
    return preview;
}

void PreviewRenderer::detect(const cv::Mat& frame, int cropMode)
{
    m_detectedMode = cropMode;
    m_detectedSize = frame.size();
    m_outlines.clear();

    // A 2592x1944 frame is scaled by 640/2592 ≈ 0.247. Frames whose long side is 640 or less are
    // used at full size.
    const double scale = std::min(1.0, double(kDetectionSide) / std::max(frame.cols, frame.rows));
    cv::Mat reduced;
    if (scale < 1.0)
        cv::resize(frame, reduced, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        reduced = frame;
    cv::Mat bgr;
    cv::cvtColor(reduced, bgr, cv::COLOR_RGB2BGR);
    const std::vector<imvara::DocumentArea> areas = DocumentFinder::find(bgr, cropMode);
    // The scales come from the reduced copy's actual size, which absorbs the rounding of the
    // resize.
    const float sx = float(frame.cols) / float(reduced.cols);
    const float sy = float(frame.rows) / float(reduced.rows);
    for (const imvara::DocumentArea& area : areas) {
        imvara::Quad quad = area.corners;
        for (cv::Point2f& p : quad)
            p = cv::Point2f(p.x * sx, p.y * sy);
        m_outlines.push_back(quad);
    }
}

} // namespace morvik
