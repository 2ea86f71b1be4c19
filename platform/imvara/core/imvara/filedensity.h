#pragma once

#include <cstdint>
#include <vector>

namespace imvara {

// The density an image file states, in dots per inch; 0 in both when it states none (or no absolute
// one, such as a JFIF aspect ratio or a TIFF without unit).
struct FileDensity
{
    int xdpi = 0;
    int ydpi = 0;
};

// Read from the header alone, never from the pixels: a JPEG's JFIF segment, a PNG's pHYs chunk, a BMP's
// info header, the first directory of a TIFF. Damaged or cut-short headers state none.
FileDensity jpegDensity(const std::vector<uint8_t>& bytes);
FileDensity pngDensity(const std::vector<uint8_t>& bytes);
FileDensity bmpDensity(const std::vector<uint8_t>& bytes);
FileDensity tiffDensity(const std::vector<uint8_t>& bytes);

} // namespace imvara
