/*
 * Implements the library's C entry points on top of the imvara image functions. Each entry point
 * turns the caller's record back into its holder through holderOf, refuses a record the library
 * did not make, runs the operation, and then either wraps the result as a new image that keeps the
 * source's density or updates the record in place through syncRecord. Every body runs inside
 * guarded, so an exception becomes the entry point's failure value (null, false or an empty array)
 * plus a warning. Images made here are freed only by mcvReleaseImage or mcvReleaseImage1.
 */
#include "imvaraapi.h"

#include "imageholder.h"

#include <imvara/areacutter.h>
#include <imvara/binarizer.h>
#include <imvara/borderfiller.h>
#include <imvara/colouradjust.h>
#include <imvara/documentdetector.h>
#include <imvara/documentenhancer.h>
#include <imvara/greylevels.h>
#include <imvara/imagefile.h>
#include <imvara/watermarker.h>

#include <opencv2/core.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>

// The definitions below must keep the types that programs bind them with.
static_assert(std::is_same_v<decltype(&mcvInit), fmcvInit>);
static_assert(std::is_same_v<decltype(&mcvCreateImageFromArray), fmcvCreateImageFromArray>);
static_assert(std::is_same_v<decltype(&mcvLoadImage), fmcvLoadImage>);
static_assert(std::is_same_v<decltype(&mcvSaveImage), fmcvSaveImage>);
static_assert(std::is_same_v<decltype(&mcvGetImageData), fmcvGetImageData>);
static_assert(std::is_same_v<decltype(&mcvReleaseImage), fmcvReleaseImage>);
static_assert(std::is_same_v<decltype(&mcvReleaseImage1), fmcvReleaseImage1>);
static_assert(std::is_same_v<decltype(&mcvClone), fmcvClone>);
static_assert(std::is_same_v<decltype(&mcvGrayStyle), fmcvGrayStyle>);
static_assert(std::is_same_v<decltype(&mcvDetectRect), fmcvDetectRect>);
static_assert(std::is_same_v<decltype(&mcvDetectRectMulti), fmcvDetectRectMulti>);
static_assert(std::is_same_v<decltype(&mcvCutR), fmcvCutR>);
static_assert(std::is_same_v<decltype(&mcvFillBorder), fmcvFillBorder>);
static_assert(std::is_same_v<decltype(&mcvBrightBalance), fmcvBrightBalance>);
static_assert(std::is_same_v<decltype(&mcvRemoveNoise), fmcvRemoveNoise>);
static_assert(std::is_same_v<decltype(&mcvNoise), fmcvNoise>);
static_assert(std::is_same_v<decltype(&mcvBackGroundSmooth), fmcvBackGroundSmooth>);
static_assert(std::is_same_v<decltype(&mcvEnhancement3In1), fmcvEnhancement3In1>);
static_assert(std::is_same_v<decltype(&mcvInverse), fmcvInverse>);
static_assert(std::is_same_v<decltype(&mcvColorDropout), fmcvColorDropout>);
static_assert(std::is_same_v<decltype(&mcvColorBlance), fmcvColorBlance>);
static_assert(std::is_same_v<decltype(&mcvAdaptiveThreshold), fmcvAdaptiveThreshold>);
static_assert(std::is_same_v<decltype(&mcvHalftone), fmcvHalftone>);
static_assert(std::is_same_v<decltype(&mcvWaterMark2), fmcvWaterMark2>);

namespace {

// The largest image the library makes from a caller's buffer.
constexpr double kMaxBytes = 4.0 * 1024 * 1024 * 1024;

// No exception leaves the library: a failure inside OpenCV becomes the
// entry point's failure value.
template <typename Result, typename Body>
Result guarded(const char* function, Result failure, Body body) noexcept
{
    // The catch clauses run in this order because cv::Exception derives from std::exception; the
    // more general clause first would take OpenCV's errors as well.
    try {
        return body();
    } catch (const cv::Exception& e) {
        qWarning("%s: %s", function, e.what());
    } catch (const std::exception& e) {
        qWarning("%s: %s", function, e.what());
    } catch (...) {
        qWarning("%s: unknown failure", function);
    }
    return failure;
}

// A new image from a result, keeping the source's density.
MImage* resultOf(const ImageHolder& source, cv::Mat pixels)
{
    // wrapImage gives null for an empty or unsupported result, so an operation that yields no
    // pixels (a watermark with no usable font, for example) reaches the caller as null.
    return wrapImage(std::move(pixels), source.image.xDPI, source.image.yDPI);
}

// The searched part of the image, or false for a region that is not all
// zeros yet encloses nothing.
bool searchRegion(const MRect& region, cv::Rect& rect)
{
    // All zeros is passed on as an empty cv::Rect, which stands for the whole image.
    if (region.m_nLeft == 0 && region.m_nTop == 0 && region.m_nRight == 0 && region.m_nBotton == 0) {
        rect = cv::Rect();
        return true;
    }
    // Width and height are taken in 64 bits, so extreme coordinates such as left -10 and right
    // INT32_MAX cannot overflow; (10, 20, 110, 70) becomes a 100 x 50 rectangle at (10, 20). The
    // rectangle is not checked against the image size here.
    const int64_t width = int64_t(region.m_nRight) - region.m_nLeft;
    const int64_t height = int64_t(region.m_nBotton) - region.m_nTop;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return false;
    rect = cv::Rect(region.m_nLeft, region.m_nTop, int(width), int(height));
    return true;
}

MPoint toPoint(const cv::Point2f& p)
{
    // std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    return MPoint(int32_t(std::lround(p.x)), int32_t(std::lround(p.y)));
}

uchar channelValue(long v)
{
    // Out-of-range components are pinned rather than wrapped: 300 gives 255 and -5 gives 0.
    return uchar(std::clamp<long>(v, 0, 255));
}

// Runs an in-place step on the image behind the record.
template <typename Step> bool inPlace(const char* function, MImage* image, Step step)
{
    return guarded(function, false, [&] {
        ImageHolder* holder = holderOf(image);
        if (!holder)
            return false;
        // The step may replace or reshape the Mat (a new buffer, or a different channel count), so
        // the record is refreshed afterwards; otherwise the next holderOf would reject it as
        // changed.
        step(holder->pixels);
        syncRecord(*holder);
        // True means only that the record was recognised and the step did not throw.
        return true;
    });
}

} // namespace

bool mcvInit()
{
    // There is nothing to set up, so this always succeeds.
    return true;
}

MImage* mcvCreateImageFromArray(int w, int h, int channels, char* data, bool bottomUp)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        // Rows in the caller's buffer are taken as packed, w x channels bytes each, because the
        // borrowed Mat is built without a step.
        if (!data || w <= 0 || h <= 0 || (channels != 1 && channels != 3))
            return nullptr;
        // The size is worked out in double so that it cannot overflow int: 40000 x 40000 x 3 is
        // about 4.8e9 bytes, over the 4 GiB limit, so the call returns null.
        if (double(w) * double(h) * channels > kMaxBytes)
            return nullptr;
        const cv::Mat borrowed(h, w, CV_8UC(channels), data);
        cv::Mat pixels;
        // Both branches write into new memory, so the image never points into the caller's buffer
        // and the caller keeps ownership of it. Flipping around the x axis turns the buffer's
        // first row into the image's last.
        if (bottomUp)
            cv::flip(borrowed, pixels, 0);
        else
            pixels = borrowed.clone();
        return wrapImage(std::move(pixels), 0, 0);
    });
}

MImage* mcvLoadImage(char* path)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        if (!path)
            return nullptr;
        imvara::FileDensity density;
        cv::Mat pixels = imvara::loadImageFile(path, &density);
        // A file that does not load gives empty pixels, which wrapImage turns into null.
        return wrapImage(std::move(pixels), density.xdpi, density.ydpi);
    });
}

bool mcvSaveImage(const char* path, MImage* image, int xdpi, int ydpi, int quality, bool overwrite)
{
    return guarded(__func__, false, [&] {
        ImageHolder* holder = holderOf(image);
        // The file gets the density passed in here, not the one stored in the record.
        return path && holder && imvara::saveImageFile(path, holder->pixels, xdpi, ydpi, quality, overwrite);
    });
}

unsigned char* mcvGetImageData(MImage* image)
{
    // The pointer refers to the holder's current buffer; an in-place operation may swap that
    // buffer, so callers fetch it again after one.
    ImageHolder* holder = holderOf(image);
    return holder ? holder->pixels.data : nullptr;
}

void mcvReleaseImage(MImage** image)
{
    if (!image)
        return;
    // The caller's pointer is set to null even when the record was not recognised and so nothing
    // was freed.
    releaseImage(*image);
    *image = nullptr;
}

void mcvReleaseImage1(MImage* image)
{
    // Unlike mcvReleaseImage, this leaves the caller's variable holding the freed address.
    releaseImage(image);
}

MImage* mcvClone(MImage* image)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        return holder ? resultOf(*holder, holder->pixels.clone()) : nullptr;
    });
}

MImage* mcvGrayStyle(MImage* image)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        if (!holder)
            return nullptr;
        cv::Mat grey = imvara::greyOf(holder->pixels);
        // greyOf can hand back the source's own buffer; the copy then keeps the new image from
        // sharing pixels with the source, where an in-place step on one would change the other.
        return resultOf(*holder, grey.data == holder->pixels.data ? grey.clone() : grey);
    });
}

bool mcvDetectRect(MImage* image, float& angle, MPoint* corners, MRect region)
{
    return guarded(__func__, false, [&] {
        ImageHolder* holder = holderOf(image);
        cv::Rect searched;
        // corners must have room for four points. On any failure both angle and corners are left
        // as they were.
        if (!holder || !corners || !searchRegion(region, searched))
            return false;
        const auto areas = imvara::detectDocuments(holder->pixels, searched);
        if (areas.empty())
            return false;
        // The document users mean on a page with several is the largest one.
        const auto largest = std::max_element(areas.begin(), areas.end(), [](const auto& a, const auto& b) {
            // Areas are compared by the area of their four corners, so of two documents the larger
            // page wins whatever its position.
            return imvara::quadArea(a.corners) < imvara::quadArea(b.corners);
        });
        for (int k = 0; k < 4; ++k)
            corners[k] = toPoint(largest->corners[k]);
        angle = largest->angle;
        return true;
    });
}

MRectRArray mcvDetectRectMulti(MImage* image, MRect region)
{
    return guarded(__func__, MRectRArray(), [&] {
        MRectRArray result;
        ImageHolder* holder = holderOf(image);
        cv::Rect searched;
        if (!holder || !searchRegion(region, searched))
            return result;
        const auto areas = imvara::detectDocuments(holder->pixels, searched);
        // Areas past the array's capacity of 100 are dropped; the rest keep the order in which
        // detectDocuments returned them.
        const int count = std::min<int>(int(areas.size()), MRECTR_ARRAY_CAPACITY);
        for (int i = 0; i < count; ++i) {
            for (int k = 0; k < 4; ++k)
                result.m_rectR[i].m_pt[k] = toPoint(areas[size_t(i)].corners[k]);
            result.m_rectR[i].m_fAngle = areas[size_t(i)].angle;
        }
        result.m_nCount = count;
        return result;
    });
}

MImage* mcvCutR(MImage* image, MRectR area)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        if (!holder)
            return nullptr;
        imvara::Quad corners;
        // Only the four corners are read; the area's angle is not used here.
        for (int k = 0; k < 4; ++k)
            corners[k] = cv::Point2f(float(area.m_pt[k].x), float(area.m_pt[k].y));
        return resultOf(*holder, imvara::cutArea(holder->pixels, corners));
    });
}

bool mcvFillBorder(MImage* image, int extend, int threshold, int depth, int r, int g, int b)
{
    return guarded(__func__, false, [&] {
        ImageHolder* holder = holderOf(image);
        if (!holder)
            return false;
        // The caller passes red, green, blue, while OpenCV scalars are blue, green, red, hence the
        // reversed order.
        imvara::fillBorder(holder->pixels, extend, threshold, depth,
                           cv::Scalar(channelValue(b), channelValue(g), channelValue(r)));
        syncRecord(*holder);
        return true;
    });
}

bool mcvBrightBalance(MImage* image, int level)
{
    return inPlace(__func__, image, [&](cv::Mat& pixels) { imvara::balanceBrightness(pixels, level); });
}

bool mcvRemoveNoise(MImage* image, int maxArea, int isolation)
{
    return inPlace(__func__, image,
                   [&](cv::Mat& pixels) { imvara::removeSpecks(pixels, maxArea, isolation); });
}

bool mcvNoise(MImage* image, int level)
{
    return inPlace(__func__, image, [&](cv::Mat& pixels) { imvara::smoothPaperGrain(pixels, level); });
}

bool mcvBackGroundSmooth(MImage* image, bool strong)
{
    return inPlace(__func__, image, [&](cv::Mat& pixels) { imvara::whitenBackground(pixels, strong); });
}

bool mcvEnhancement3In1(MImage* image, int level, bool keepRed)
{
    return inPlace(__func__, image,
                   [&](cv::Mat& pixels) { imvara::enhanceDocument(pixels, level, keepRed); });
}

bool mcvInverse(MImage* image)
{
    return inPlace(__func__, image, [](cv::Mat& pixels) { imvara::invert(pixels); });
}

void mcvColorDropout(MImage* image, int lift, int chroma)
{
    // The result of inPlace is dropped because this entry point returns nothing, so a caller
    // cannot tell a rejected record from a done one.
    inPlace(__func__, image, [&](cv::Mat& pixels) { imvara::dropRed(pixels, lift, chroma); });
}

MImage* mcvColorBlance(MImage* image, int whiteBalance, int contrast, int saturation)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        // The adjusted pixels come back as a new image with the source's density; the caller then
        // owns two images.
        return holder ? resultOf(*holder,
                                 imvara::balanceColour(holder->pixels, whiteBalance, contrast, saturation))
                      : nullptr;
    });
}

MImage* mcvAdaptiveThreshold(MImage* image)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        return holder ? resultOf(*holder, imvara::blackAndWhite(holder->pixels)) : nullptr;
    });
}

MImage* mcvHalftone(MImage* image, int method, int threshold, int brightness, int contrast)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        return holder ? resultOf(*holder,
                                 imvara::halftone(holder->pixels, method, threshold, brightness, contrast))
                      : nullptr;
    });
}

MImage* mcvWaterMark2(MImage* image, char* text, char* font, long fontHeight, long r, long g, long b,
                      float transparency, int position)
{
    return guarded<MImage*>(__func__, nullptr, [&]() -> MImage* {
        ImageHolder* holder = holderOf(image);
        if (!holder || !text)
            return nullptr;
        imvara::WatermarkStyle style;
        style.fontFile = font ? font : "";
        // Negative heights become 0, which the watermarker reads as a 25th of the shorter image
        // side; anything above 4096 is capped at 4096.
        style.fontHeight = int(std::clamp<long>(fontHeight, 0, 4096));
        style.colour = cv::Scalar(channelValue(b), channelValue(g), channelValue(r));
        // NaN or infinite transparency falls back to 0, fully opaque; finite values pass through
        // unclamped.
        style.transparency = std::isfinite(transparency) ? double(transparency) : 0.0;
        // Position is passed on as the raw integer; WatermarkPosition lists the values 0 to 4.
        style.position = position;
        return resultOf(*holder, imvara::drawWatermark(holder->pixels, text, style));
    });
}
