#include "imvara/densitytags.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace imvara {

namespace {

void putBigEndian16(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

void putBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

void putLittleEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

uint32_t crc32(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t k = 0; k < size; ++k)
        c = table[(c ^ data[k]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace

uint32_t pixelsPerMetre(int dpi)
{
    return dpi > 0 ? uint32_t(std::lround(dpi / 0.0254)) : 0;
}

bool setJpegDensity(std::vector<uint8_t>& jpeg, int xdpi, int ydpi)
{
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return false;
    const uint32_t x = uint32_t(std::clamp(xdpi, 1, 65535));
    const uint32_t y = uint32_t(std::clamp(ydpi, 1, 65535));
    static const uint8_t jfif[5] = {'J', 'F', 'I', 'F', 0};
    if (jpeg.size() >= 20 && jpeg[2] == 0xFF && jpeg[3] == 0xE0 && std::memcmp(&jpeg[6], jfif, 5) == 0) {
        jpeg[13] = 1; // dots per inch
        putBigEndian16(&jpeg[14], x);
        putBigEndian16(&jpeg[16], y);
        return true;
    }
    uint8_t segment[18] = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 0, 0, 0, 0, 0};
    putBigEndian16(&segment[12], x);
    putBigEndian16(&segment[14], y);
    jpeg.insert(jpeg.begin() + 2, segment, segment + sizeof(segment));
    return true;
}

bool setPngDensity(std::vector<uint8_t>& png, int xdpi, int ydpi)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Signature, then the header chunk: length 13, "IHDR", 13 bytes, CRC.
    constexpr size_t kAfterHeader = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kAfterHeader || std::memcmp(png.data(), signature, 8) != 0 ||
        std::memcmp(&png[12], "IHDR", 4) != 0)
        return false;
    uint8_t chunk[4 + 4 + 9 + 4];
    putBigEndian32(chunk, 9);
    std::memcpy(chunk + 4, "pHYs", 4);
    putBigEndian32(chunk + 8, pixelsPerMetre(xdpi));
    putBigEndian32(chunk + 12, pixelsPerMetre(ydpi));
    chunk[16] = 1; // unit: metre
    putBigEndian32(chunk + 17, crc32(chunk + 4, 4 + 9));
    png.insert(png.begin() + long(kAfterHeader), chunk, chunk + sizeof(chunk));
    return true;
}

bool setBmpDensity(std::vector<uint8_t>& bmp, int xdpi, int ydpi)
{
    // File header (14 bytes), then an info header of at least 40 bytes whose
    // horizontal and vertical pixels per metre are at 24 and 28.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return false;
    const uint32_t infoSize =
        uint32_t(bmp[14]) | uint32_t(bmp[15]) << 8 | uint32_t(bmp[16]) << 16 | uint32_t(bmp[17]) << 24;
    if (infoSize < 40)
        return false;
    putLittleEndian32(&bmp[38], pixelsPerMetre(xdpi));
    putLittleEndian32(&bmp[42], pixelsPerMetre(ydpi));
    return true;
}

} // namespace imvara
