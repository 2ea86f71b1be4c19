#pragma once

#include <cstdint>

// A density as the fraction a / b dots per inch; callers use b = 1000, so 200 dpi is 200000 / 1000.
struct Ufraction_Fendo
{
    uint64_t a = 0;
    uint64_t b = 0;
};

// What the JPEG encoder is told (quality, density) and what the decoder reports back (size, components).
struct JPEGInfo_Fendo
{
    Ufraction_Fendo xResolution;
    Ufraction_Fendo yResolution;
    uint32_t compression = 0;
    uint32_t colorSpace = 0;
    uint64_t width = 0;
    uint64_t height = 0;
};
