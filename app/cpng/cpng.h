#pragma once

#include "cpng/pic_data.h"

// PNG files to raw pixels and back over libpng. Every call owns its libpng structures and its file, so
// instances share nothing and may serve different threads.
class CPNG
{
public:
    // Reads filename into out, with the density its pHYs chunk states: palette and low-depth grey are
    // expanded, 16-bit samples cut to 8 bits; RGB and grey rows are copied as they are, RGBA pixels come out
    // as alpha, blue, green, red, grey with alpha (colour type 4, also a grey picture with a transparent
    // grey) as alpha, grey. 0 on success, -1 on any failure (nothing
    // allocated then).
    int decode_png(const char* filename, pic_data* out);

    // Writes out (alpha_flag 0, bit_depth 8, color_type 0, 2 or 3) as a PNG file stating its density (when
    // both are positive), under a temporary
    // name in the file's folder that is renamed into place. 0 on success, -1 on failure.
    int write_png_file(const char* filename, pic_data* out);
};
