#pragma once

#include "imvara/filedensity.h"

#include <opencv2/core.hpp>

#include <string>

namespace imvara {

// A JPEG, PNG, BMP or TIFF file as an 8-bit grey or blue, green, red image;
// the format is told by the file's content, and no other decoder is ever
// run. Transparent parts are put on white, 16-bit samples reduced to 8.
// Empty when the file is missing, damaged, of another format, or claims
// more than 2^28 pixels (refused from its header, before decoding). The density the file states goes
// to density when given (none for a file that does not decode).
cv::Mat loadImageFile(const std::string& path, FileDensity* density = nullptr);

// Writes the format the path's suffix names (jpg, jpeg, png, bmp, tif, tiff,
// in any case) with the density in dots per inch (none when not positive)
// and, for JPEG, the quality (1..100; any other value means 80), through
// writeFileAtomically. False on any failure.
bool saveImageFile(const std::string& path, const cv::Mat& image, int xdpi, int ydpi, int quality,
                   bool overwrite);

} // namespace imvara
