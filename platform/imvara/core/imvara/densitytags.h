#pragma once

#include <cstdint>
#include <vector>

namespace imvara {

// Writes a density in dots per inch into an encoded file in memory, where the
// encoder leaves it out. False when the data is not of that format.

// The JFIF header's density (a header is added when the file has none).
bool setJpegDensity(std::vector<uint8_t>& jpeg, int xdpi, int ydpi);
// A pHYs chunk in pixels per metre, right after the header chunk.
bool setPngDensity(std::vector<uint8_t>& png, int xdpi, int ydpi);
// The pixels per metre of the bitmap info header.
bool setBmpDensity(std::vector<uint8_t>& bmp, int xdpi, int ydpi);

// Dots per inch as whole pixels per metre.
uint32_t pixelsPerMetre(int dpi);

} // namespace imvara
