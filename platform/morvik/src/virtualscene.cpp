/*
 * Draws the virtual camera's view into an RGB image of the asked size: a lit wooden desk first,
 * then a page, three cards or a loaded image on top. Sheet maps points from a sheet's unit square
 * to pixels through the sheet's size and turn, so every drawn part moves and turns with its sheet.
 * The page and cards are sized from the frame, so they keep their proportions at any aspect.
 */
#include "virtualscene.h"

#include <imvara/imagefile.h>

#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace morvik {

const cv::Scalar VirtualScene::kDeskColour(150, 100, 60);
const cv::Scalar VirtualScene::kPaperColour(248, 242, 226);

namespace {

const cv::Scalar kInk(55, 55, 60);
const cv::Scalar kStampRed(200, 40, 40);

// A sheet lying on the desk: its centre, size and clockwise turn, all in
// pixels and degrees. Points on the sheet are given in its own unit square.
struct Sheet
{
    cv::Point2d centre;
    double width;
    double height;
    double degrees;

    // At 0 degrees, (0.5, 0.5) is the centre and (1, 0.5) lies width/2 to its right; the turn
    // rotates that offset about the centre.
    cv::Point2d at(double u, double v) const
    {
        const double a = degrees * CV_PI / 180.0;
        const double x = (u - 0.5) * width;
        const double y = (v - 0.5) * height;
        // y grows downwards, so this turns clockwise on screen.
        return {centre.x + x * std::cos(a) - y * std::sin(a), centre.y + x * std::sin(a) + y * std::cos(a)};
    }

    // A convex polygon of points in the sheet's unit square.
    void fill(cv::Mat& image, const std::vector<cv::Point2d>& points, const cv::Scalar& colour) const
    {
        // Sub-pixel corners (4 fractional bits) keep thin lines straight.
        constexpr int kShift = 4;
        std::vector<cv::Point> polygon;
        for (const cv::Point2d& p : points) {
            const cv::Point2d q = at(p.x, p.y);
            // Coordinates are scaled by 16 and rounded to match the shift: an x of 10.3 becomes
            // 165.
            polygon.emplace_back(int(std::lround(q.x * (1 << kShift))),
                                 int(std::lround(q.y * (1 << kShift))));
        }
        cv::fillConvexPoly(image, polygon, colour, cv::LINE_AA, kShift);
    }

    void fill(cv::Mat& image, double u0, double v0, double u1, double v1, const cv::Scalar& colour) const
    {
        fill(image, {cv::Point2d(u0, v0), cv::Point2d(u1, v0), cv::Point2d(u1, v1), cv::Point2d(u0, v1)},
             colour);
    }
};

cv::Mat desk(FrameSize size)
{
    cv::Mat image(size.height, size.width, CV_8UC3);
    const double cx = size.width / 2.0;
    const double cy = size.height / 2.0;
    // This is the distance from the centre to a corner, so d below runs from 0 at the centre to 1
    // at each corner.
    const double reach = std::hypot(cx, cy);
    for (int y = 0; y < image.rows; ++y) {
        cv::Vec3b* row = image.ptr<cv::Vec3b>(y);
        // A faint grain along the boards.
        const double grain = 4.0 * std::sin(y * 0.11 * 480.0 / size.height);
        for (int x = 0; x < image.cols; ++x) {
            const double d = std::hypot(x - cx, y - cy) / reach;
            // The camera's lamp lights the middle of the desk best.
            const double light = 1.0 - 0.10 * d * d;
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(VirtualScene::kDeskColour[c] * light + grain);
        }
    }
    return image;
}

void drawPage(cv::Mat& image)
{
    // At 480 rows the page is about 393.6 pixels high and 278.3 wide, the A4 ratio of 210 to 297.
    const double height = 0.82 * image.rows;
    const Sheet page{{image.cols / 2.0, image.rows / 2.0}, height * 210.0 / 297.0, height, 4.0};
    // The top right corner is folded over: the desk shows where it was, the
    // paper's back lies on the page. Corner filling exists for such pages.
    const double fold = 0.07;
    // The fold is measured across the width; converting it to a fraction of the height gives the
    // cut equal legs in pixels.
    const double foldDown = fold * page.width / page.height;
    using P = cv::Point2d;
    page.fill(image, {P(0, 0), P(1 - fold, 0), P(1, foldDown), P(1, 1), P(0, 1)}, VirtualScene::kPaperColour);
    page.fill(image, {P(1 - fold, 0), P(1, foldDown), P(1 - fold, foldDown)}, cv::Scalar(214, 208, 194));
    page.fill(image, 0.12, 0.07, 0.62, 0.10, kInk);
    // Twelve lines start at v 0.17 and are 0.045 apart, so the last one is at 0.665.
    static const double lengths[] = {0.76, 0.70, 0.74, 0.52, 0.76, 0.68, 0.73, 0.40, 0.75, 0.71, 0.62, 0.30};
    double v = 0.17;
    for (double length : lengths) {
        page.fill(image, 0.12, v, 0.12 + length, v + 0.011, kInk);
        v += 0.045;
    }
    const cv::Point2d stamp = page.at(0.72, 0.84);
    // The radius is kept at least 3 pixels and the stroke at least 1 pixel, so the stamp survives
    // the smallest frames.
    const int radius = std::max(3, int(0.09 * page.width));
    cv::circle(image, cv::Point(int(stamp.x), int(stamp.y)), radius, kStampRed, std::max(1, radius / 6),
               cv::LINE_AA);
    page.fill(image, 0.64, 0.835, 0.80, 0.85, kStampRed);
}

void drawCards(cv::Mat& image)
{
    // Laid out on a 4:3 area in the middle of the frame.
    const double areaWidth = std::min<double>(image.cols, image.rows * 4.0 / 3.0);
    const double areaHeight = areaWidth * 0.75;
    const double left = (image.cols - areaWidth) / 2.0;
    const double top = (image.rows - areaHeight) / 2.0;
    const double width = 0.30 * areaWidth;
    // The cards keep the 85.6 by 54 proportion of a payment card.
    const double height = width * 54.0 / 85.6;
    struct Card
    {
        double u, v, degrees;
        cv::Scalar paper, mark;
    };
    static const Card cards[] = {
        {0.26, 0.28, -3.0, cv::Scalar(244, 244, 238), cv::Scalar(30, 80, 170)},
        {0.74, 0.30, 4.0, cv::Scalar(250, 238, 196), cv::Scalar(170, 40, 40)},
        {0.50, 0.73, 2.0, cv::Scalar(222, 234, 250), cv::Scalar(30, 120, 60)},
    };
    for (const Card& c : cards) {
        const Sheet card{{left + c.u * areaWidth, top + c.v * areaHeight}, width, height, c.degrees};
        card.fill(image, 0, 0, 1, 1, c.paper);
        card.fill(image, 0.08, 0.12, 0.28, 0.42, c.mark);
        card.fill(image, 0.36, 0.16, 0.90, 0.24, kInk);
        card.fill(image, 0.36, 0.32, 0.78, 0.38, kInk);
        card.fill(image, 0.08, 0.62, 0.70, 0.68, kInk);
        card.fill(image, 0.08, 0.76, 0.56, 0.82, kInk);
    }
}

bool drawImageFile(cv::Mat& image, const std::string& path)
{
    const cv::Mat loaded = imvara::loadImageFile(path);
    if (loaded.empty())
        return false;
    cv::Mat rgb;
    // A one-channel image becomes grey RGB; any other image is converted as BGR.
    cv::cvtColor(loaded, rgb, loaded.channels() == 1 ? cv::COLOR_GRAY2RGB : cv::COLOR_BGR2RGB);
    // The smaller ratio fits the whole image: 4000x3000 into 1280x720 scales by 0.24 to 960x720,
    // centred 160 pixels in.
    const double scale = std::min(double(image.cols) / rgb.cols, double(image.rows) / rgb.rows);
    const int w = std::max(1, int(rgb.cols * scale));
    const int h = std::max(1, int(rgb.rows * scale));
    cv::Mat fitted;
    // Area averaging is used when shrinking and linear interpolation when enlarging.
    cv::resize(rgb, fitted, cv::Size(w, h), 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    fitted.copyTo(image(cv::Rect((image.cols - w) / 2, (image.rows - h) / 2, w, h)));
    return true;
}

} // namespace

cv::Mat VirtualScene::render(const std::string& scene, FrameSize size)
{
    // An empty image returned here makes openStream fail.
    if (size.width <= 0 || size.height <= 0)
        return cv::Mat();
    cv::Mat image = desk(size);
    if (scene == "page") {
        drawPage(image);
    } else if (scene == "multi") {
        drawCards(image);
    } else if (scene != "blank" && !drawImageFile(image, scene)) {
        qWarning("MORVIK_VIRTUAL_SCENE: %s does not load as an image", scene.c_str());
        return cv::Mat();
    }
    return image;
}

} // namespace morvik
