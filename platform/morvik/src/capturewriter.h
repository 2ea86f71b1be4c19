#pragma once

#include <morviksdk.h>

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace morvik {

// One capture, from a full R, G, B frame to the files: rotation, document
// areas, cutting, corner filling, one enhancement, colour type, watermark and
// saving, all through the image library's own functions.
class CaptureWriter
{
public:
    // Density written into every capture: a 5-megapixel document camera sees
    // an A4 page at about this resolution.
    static constexpr int kDensity = 200;
    static constexpr int kJpegQuality = 85;

    // pathBuffer holds the output path on entry (MORVIK_PATH_SIZE bytes) and
    // the paths written on success. MORVIK_OK or MORVIK_FAILED; on failure no
    // file of this capture is left behind.
    static long write(const cv::Mat& rgbFrame, char* pathBuffer, const IMAGEPARAM& param);

    // The path's own name first, then "(1)", "(2)" ... before the suffix,
    // until one is free; the image is saved there without replacing anything.
    static bool saveUnique(const std::string& path, const cv::Mat& image, std::string& used);

    // The image of one area after every step the record asks for; empty when a
    // step fails. isCut: the area was cut out of the frame (not the whole frame).
    static cv::Mat process(const cv::Mat& area, const IMAGEPARAM& param, bool isCut);
};

} // namespace morvik
