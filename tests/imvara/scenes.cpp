/*
 * Draws synthetic test scenes with OpenCV and moves pixels between cv::Mat and the image library's
 * MImage records. A scene is built by drawing a page with textPage, warping it onto a desk with
 * placePage at corners from turned, then adding repeatable noise with addNoise. toImage hands the
 * finished pixels to the library, and view wraps a library image's buffer without copying.
 * topLeftMarker and bottomRightDisc compute the same rectangles that textPage draws into, so tests
 * can find those shapes again after detection or cutting.
 */
#include "scenes.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>

namespace scenes {

Image toImage(const cv::Mat& pixels)
{
    // mcvCreateImageFromArray is handed a single data pointer, so the rows must follow each other
    // with no gaps. A non-continuous Mat, such as a sub-region, is cloned first. A continuous one
    // only gets a second header on the same buffer. The false flag keeps the row order;
    // imagesFromArrays shows that true reverses it.
    cv::Mat copy = pixels.isContinuous() ? pixels : pixels.clone();
    return Image(mcvCreateImageFromArray(copy.cols, copy.rows, copy.channels(),
                                         reinterpret_cast<char*>(copy.data), false));
}

cv::Mat view(MImage* image)
{
    if (!image)
        return {};
    // The Mat uses the default step of width times channels, matching the unpadded rows that
    // imagesFromArrays checks. Its type is 8-bit with the record's channel count. A null image
    // gives an empty Mat.
    return cv::Mat(image->height, image->width, CV_8UC(image->channel), mcvGetImageData(image));
}

cv::Rect topLeftMarker(cv::Size page)
{
    // The side is an eighth of the shorter page side. For a 700 x 990 page: side 87, so the marker
    // covers (43, 43) to (130, 130).
    const int side = std::min(page.width, page.height) / 8;
    return {side / 2, side / 2, side, side};
}

cv::Rect bottomRightDisc(cv::Size page)
{
    const int side = std::min(page.width, page.height) / 8;
    // The disc's box lies half a side in from the bottom-right corner. For 700 x 990: 87 * 3 / 2 =
    // 130, so the box starts at (570, 860).
    return {page.width - side * 3 / 2, page.height - side * 3 / 2, side, side};
}

cv::Mat textPage(cv::Size size, const cv::Scalar& paper)
{
    cv::Mat page(size, CV_8UC3, paper);
    const cv::Rect marker = topLeftMarker(size);
    cv::rectangle(page, marker, cv::Scalar::all(0), cv::FILLED);
    const cv::Rect disc = bottomRightDisc(size);
    cv::circle(page, (disc.tl() + disc.br()) / 2, disc.width / 2, cv::Scalar::all(110), cv::FILLED,
               cv::LINE_AA);
    const int margin = size.width / 10;
    const int lineHeight = std::max(6, size.height / 40);
    // Text lines start one line height below the marker and stop before the disc's box, one line
    // per two line heights. For 700 x 990: lineHeight 24, margin 70.
    for (int y = marker.br().y + lineHeight; y < disc.y - lineHeight; y += 2 * lineHeight) {
        // Lines of words of varying length, like a printed page.
        int x = margin;
        int word = 0;
        while (x < size.width - margin) {
            // Word lengths cycle through 2 to 6 line heights, chosen by (word * 7 + y) % 5. The
            // same size always gives the same page.
            const int length = lineHeight * (2 + (word * 7 + y) % 5);
            const int end = std::min(x + length, size.width - margin);
            cv::rectangle(page, cv::Rect(x, y, end - x, lineHeight * 2 / 3), cv::Scalar::all(35), cv::FILLED);
            x = end + lineHeight;
            ++word;
        }
    }
    return page;
}

void placePage(cv::Mat& desk, const cv::Mat& page, const Corners& target)
{
    // The source corners are the page's outer pixel edges, in the same top-left, top-right,
    // bottom-right, bottom-left order as Corners.
    const std::vector<cv::Point2f> from = {
        {0, 0}, {float(page.cols), 0}, {float(page.cols), float(page.rows)}, {0, float(page.rows)}};
    const std::vector<cv::Point2f> to(target.begin(), target.end());
    const cv::Mat edges = cv::getPerspectiveTransform(from, to);
    // Pixel centres sit half a pixel inside the edges.
    const cv::Mat toEdge = (cv::Mat_<double>(3, 3) << 1, 0, 0.5, 0, 1, 0.5, 0, 0, 1);
    const cv::Mat toCentre = (cv::Mat_<double>(3, 3) << 1, 0, -0.5, 0, 1, -0.5, 0, 0, 1);
    // getPerspectiveTransform maps edge coordinates, but warpPerspective maps pixel centres. The
    // rightmost matrix runs first: it moves a centre to edge coordinates (+0.5), the edge mapping
    // is applied, and the result is moved back to a centre (-0.5).
    const cv::Mat centres = toCentre * edges * toEdge;

    cv::Mat warped, coverage;
    // The matrix maps page to desk, so without WARP_INVERSE_MAP OpenCV inverts it. Desk pixels
    // outside the page come out black.
    cv::warpPerspective(page, warped, centres, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::Mat full(page.size(), CV_32F, cv::Scalar(1.0));
    // Warping a field of ones the same way gives each desk pixel's share covered by the page: 1
    // inside, a fraction along the edges, 0 outside.
    cv::warpPerspective(full, coverage, centres, desk.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    for (int y = 0; y < desk.rows; ++y) {
        const float* a = coverage.ptr<float>(y);
        uchar* d = desk.ptr<uchar>(y);
        const uchar* p = warped.ptr<uchar>(y);
        for (int x = 0; x < desk.cols; ++x) {
            // Uncovered pixels are left as they are.
            if (a[x] <= 0)
                continue;
            for (int c = 0; c < 3; ++c)
                d[3 * x + c] = cv::saturate_cast<uchar>(d[3 * x + c] * (1.0f - a[x]) + p[3 * x + c]);
        }
    }
}

Corners turned(cv::Size page, cv::Point2f centre, double degrees)
{
    const double r = degrees * CV_PI / 180.0;
    const double c = std::cos(r);
    const double s = std::sin(r);
    const cv::Point2f half(page.width / 2.0f, page.height / 2.0f);
    // The corners relative to the centre, in Corners order, before turning.
    const Corners local = {cv::Point2f(-half.x, -half.y), cv::Point2f(half.x, -half.y),
                           cv::Point2f(half.x, half.y), cv::Point2f(-half.x, half.y)};
    Corners out;
    for (int k = 0; k < 4; ++k) {
        // With y pointing down this matrix turns clockwise on screen.
        out[k] = centre +
                 cv::Point2f(float(c * local[k].x - s * local[k].y), float(s * local[k].x + c * local[k].y));
    }
    return out;
}

void addNoise(cv::Mat& image, double sigma, uint64_t seed)
{
    // Seeding a fresh cv::RNG makes the same seed give the same noise on every run.
    cv::RNG rng(seed);
    // The noise and the widened image use signed 16-bit values, so negative noise and sums past
    // 255 survive until the final conversion saturates them back to 0..255.
    cv::Mat noise(image.size(), CV_16SC(image.channels()));
    rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
    cv::Mat wide;
    image.convertTo(wide, CV_16S);
    wide += noise;
    wide.convertTo(image, image.type());
}

} // namespace scenes
