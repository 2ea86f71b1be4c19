/*
 * Turns one R, G, B frame into image files: the path buffer, suffix, folder and rotation are
 * checked first, then the frame is converted to blue, green, red and rotated. The documents found
 * in it are cut out one by one, or the whole frame is used when none is cut. Every image passes
 * through process() before any file is written, so a failed step leaves nothing on disk.
 * saveUnique then stores each image under a free name, and the names used are written back into
 * the caller's buffer. A save failure removes the files this capture already wrote.
 */
#include "capturewriter.h"

#include "documentfinder.h"

#include <imvara/areacutter.h>
#include <imvara/binarizer.h>
#include <imvara/borderfiller.h>
#include <imvara/colouradjust.h>
#include <imvara/documentenhancer.h>
#include <imvara/greylevels.h>
#include <imvara/imagefile.h>
#include <imvara/watermarker.h>

#include <opencv2/imgproc.hpp>

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace morvik {

namespace {

// True only when the text after the last dot is a known image suffix, in any letter case, and that
// dot lies after the last slash. For example "/d/Scan.JPG" passes, but "/a.b/scan" fails because
// its dot belongs to a folder.
bool hasWritableSuffix(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string suffix = path.substr(dot + 1);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return suffix == "jpg" || suffix == "jpeg" || suffix == "png" || suffix == "bmp" || suffix == "tif" ||
           suffix == "tiff";
}

bool isFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // The folder is the part before the last slash: "." when there is no slash, "/" when the only
    // slash leads, so "/tmp/a.jpg" checks "/tmp" and "a.jpg" checks the working folder. stat
    // follows links, so a link to a folder counts as one.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat info;
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isTaken(const std::string& path)
{
    // lstat: a dangling symbolic link takes its name too.
    struct stat info;
    // errno is read only when lstat fails. Any failure other than "no such entry", such as a
    // denied search, counts the name as taken, so an unknown state is never overwritten.
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Degrees clockwise folded into 0, 90, 180, 270; -1 for any other angle.
int rightAngle(int degrees)
{
    // The double modulo keeps negative angles in range: -90 gives (-90 + 360) % 360 = 270, 450
    // gives 90, and 45 gives -1.
    const int folded = ((degrees % 360) + 360) % 360;
    return folded % 90 == 0 ? folded : -1;
}

cv::Mat rotated(const cv::Mat& image, int degrees)
{
    cv::Mat out;
    switch (degrees) {
    case 90:
        cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE);
        return out;
    case 180:
        cv::rotate(image, out, cv::ROTATE_180);
        return out;
    case 270:
        cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE);
        return out;
    default:
        // Angle 0 hands back the input, which shares its pixels with the frame; process() clones
        // before changing anything.
        return image;
    }
}

// The enhancement steps are those of a scan, so a capture and a scan of the
// same page look alike.
cv::Mat enhanced(cv::Mat image, const IMAGEPARAM& param)
{
    // Only the first option set in this order applies: text, colour balance, red, inverse, colour
    // drop-out. The in-place steps act on the image passed in, which process() has already cloned.
    if (param.bIsTextEn) {
        imvara::balanceBrightness(image, 0);
        imvara::removeSpecks(image, 5, 3);
        imvara::smoothPaperGrain(image, 0);
        imvara::whitenBackground(image, false);
    } else if (param.bColorBlance) {
        image = imvara::balanceColour(image, 100, 100, 100);
    } else if (param.bRedEn) {
        imvara::enhanceDocument(image, 1, true);
    } else if (param.bInverse) {
        imvara::invert(image);
    } else if (param.bColorDropOut) {
        imvara::dropRed(image, 240, 60);
    }
    return image;
}

} // namespace

cv::Mat CaptureWriter::process(const cv::Mat& area, const IMAGEPARAM& param, bool isCut)
{
    // The clone keeps the in-place steps below off the cut or the frame the caller still holds.
    cv::Mat image = area.clone();
    // Only a cut document has empty corners; in a whole frame the "corners"
    // are the desk, which must stay as it is.
    if (param.bFillBorder && isCut)
        imvara::fillBorder(image, 4, -1, -1, cv::Scalar(255, 255, 255));
    image = enhanced(image, param);
    // An empty image from any step ends the processing; write() treats it as a failed capture.
    if (image.empty())
        return image;
    if (param.bNoise)
        imvara::removeSpecks(image, 5, 3);
    // Colour type 1 makes grey, 2 black and white; any other value keeps the colour.
    if (param.nColorType == 1)
        image = imvara::greyOf(image);
    else if (param.nColorType == 2)
        image = imvara::blackAndWhite(image);
    if (image.empty())
        return image;

    if (param.bIsWater && param.szWaterContent && *param.szWaterContent) {
        imvara::WatermarkStyle style;
        // The channels go in blue, green, red order because the image is blue, green, red here.
        // Each is clamped to 0..255, so an nR of 300 draws with 255.
        style.colour = cv::Scalar(std::clamp(param.nB, 0, 255), std::clamp(param.nG, 0, 255),
                                  std::clamp(param.nR, 0, 255));
        image = imvara::drawWatermark(image, param.szWaterContent, style);
        // After the warning the empty image is returned, so write() fails the whole capture.
        if (image.empty())
            qWarning("the watermark cannot be drawn");
    }
    return image;
}

bool CaptureWriter::saveUnique(const std::string& path, const cv::Mat& image, std::string& used)
{
    // write() has already checked that a suffix follows the last slash, so this dot exists and
    // belongs to the file name.
    const std::size_t dot = path.rfind('.');
    const std::string stem = path.substr(0, dot);
    const std::string suffix = path.substr(dot);
    for (int n = 0; n < 10000; ++n) {
        // "/d/page.jpg" is tried as itself, then as "/d/page(1).jpg", "/d/page(2).jpg" and so on,
        // up to "(9999)".
        const std::string candidate = n == 0 ? path : stem + "(" + std::to_string(n) + ")" + suffix;
        if (isTaken(candidate))
            continue;
        if (imvara::saveImageFile(candidate, image, kDensity, kDensity, kJpegQuality, false)) {
            used = candidate;
            return true;
        }
        // Another writer may have taken the name between the look and the
        // write; any other failure ends the search.
        if (!isTaken(candidate))
            return false;
    }
    qWarning("no free name for %s", path.c_str());
    return false;
}

long CaptureWriter::write(const cv::Mat& rgbFrame, char* pathBuffer, const IMAGEPARAM& param)
{
    // strnlen reads no further than the buffer. A length equal to its size means no terminator
    // lies inside it.
    const std::size_t length = strnlen(pathBuffer, MORVIK_PATH_SIZE);
    if (length == 0 || length == MORVIK_PATH_SIZE) {
        qWarning("the capture path is empty or not terminated");
        return MORVIK_FAILED;
    }
    const std::string path(pathBuffer, length);
    if (!hasWritableSuffix(path)) {
        qWarning("%s: the suffix names no image type (jpg, png, bmp, tif)", path.c_str());
        return MORVIK_FAILED;
    }
    if (!isFolder(path)) {
        qWarning("%s: the folder does not exist", path.c_str());
        return MORVIK_FAILED;
    }
    const int degrees = rightAngle(param.nRotate);
    if (degrees < 0) {
        qWarning("a capture turns by right angles only, not %d degrees", param.nRotate);
        return MORVIK_FAILED;
    }

    cv::Mat bgr;
    // Frames arrive as R, G, B; the finder and the image steps below work in blue, green, red.
    cv::cvtColor(rgbFrame, bgr, cv::COLOR_RGB2BGR);
    const cv::Mat frame = rotated(bgr, degrees);

    std::vector<cv::Mat> images;
    // The finder returns no areas for crop mode 0 or an unknown mode, so those always save the
    // whole frame.
    for (const imvara::DocumentArea& area : DocumentFinder::find(frame, param.nCropType)) {
        const cv::Mat cut = imvara::cutArea(frame, area.corners);
        // Empty cuts are dropped. If every cut is empty, isCut stays false and the whole frame is
        // used.
        if (!cut.empty())
            images.push_back(cut);
    }
    // No document found: the whole frame, so a press of the button never
    // comes back empty-handed.
    const bool isCut = !images.empty();
    if (!isCut)
        images.push_back(frame);
    // Every image is processed before the first save, so a failing step returns with no file
    // written.
    for (cv::Mat& image : images) {
        image = process(image, param, isCut);
        if (image.empty())
            return MORVIK_FAILED;
    }

    // Modes 2 and 3 end each path with ";". In every other mode there is exactly one image,
    // because mode 1 keeps one area and other modes find none. Two areas of "/d/p.jpg" thus come
    // back as "/d/p.jpg;/d/p(1).jpg;".
    const bool listed = param.nCropType == 2 || param.nCropType == 3;
    std::string text;
    std::vector<std::string> written;
    for (const cv::Mat& image : images) {
        std::string used;
        if (!saveUnique(path, image, used)) {
            for (const std::string& file : written)
                ::unlink(file.c_str());
            return MORVIK_FAILED;
        }
        const std::string entry = listed ? used + ";" : used;
        // The ">=" keeps one byte free for the terminator.
        if (text.size() + entry.size() >= MORVIK_PATH_SIZE) {
            // A file the caller cannot be told of would be lost to it.
            qWarning("%s does not fit into the path buffer; this and further areas are not kept",
                     used.c_str());
            ::unlink(used.c_str());
            break;
        }
        text += entry;
        written.push_back(used);
    }
    // Nothing was kept when even the first path did not fit.
    if (written.empty())
        return MORVIK_FAILED;
    // Zeroing the whole buffer terminates the text and leaves no byte of the input path behind it;
    // the check above keeps text shorter than the buffer.
    std::memset(pathBuffer, 0, MORVIK_PATH_SIZE);
    std::memcpy(pathBuffer, text.data(), text.size());
    return MORVIK_OK;
}

} // namespace morvik
