#pragma once

// Pixels of a PNG file, rows top to bottom without gaps. The decoder allocates rgba with malloc and
// hands it to the caller, who frees it; for the encoder rgba is the caller's buffer.
struct pic_data
{
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int alpha_flag = 0;
    unsigned char* rgba = nullptr;
    // 0 grey, 2 RGB, 4 grey with alpha, 6 RGBA; the encoder also takes 3 for RGB samples stored blue, green,
    // red.
    int color_type = 0;
    // The density in dots per inch, 0 when the file states none (the pHYs chunk in metres).
    int xDpi = 0;
    int yDpi = 0;
};
