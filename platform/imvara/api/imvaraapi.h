#pragma once

// The C entry points of libImvara.so. The program binds them by name at run
// time (ImvaraHelper); only the library's own tests and benchmarks link them.
//
// Images are 8-bit with 1 (grey) or 3 (blue, green, red) channels, rows without
// gaps. Every entry point accepts a null or foreign image and then fails (false
// or null) without touching memory. Every returned image belongs to the caller,
// who frees it with mcvReleaseImage or mcvReleaseImage1. The library keeps no
// mutable state, so any number of threads may call it at the same time.

#include <imvaratypes.h>

#define IMVARA_EXPORT extern "C" __attribute__((visibility("default")))

// Nothing needs preparing; kept because callers call it before the others.
IMVARA_EXPORT bool mcvInit();

// A copy of w x h x channels bytes; bottomUp reads the rows from the last one.
IMVARA_EXPORT MImage* mcvCreateImageFromArray(int w, int h, int channels, char* data, bool bottomUp);
// A JPEG, PNG, BMP or TIFF file, told by its content, with the density the file states in xDPI and yDPI
// (0 when it states none); null for anything else.
IMVARA_EXPORT MImage* mcvLoadImage(char* path);
// Writes the format the suffix names (jpg/jpeg, png, bmp, tif/tiff, any case)
// with that density and, for JPEG, that quality (1..100; other values mean 80),
// through a temporary file in the same folder. An existing file is replaced
// only when overwrite is true.
IMVARA_EXPORT bool mcvSaveImage(const char* path, MImage* image, int xdpi, int ydpi, int quality,
                                bool overwrite);
IMVARA_EXPORT unsigned char* mcvGetImageData(MImage* image);
IMVARA_EXPORT void mcvReleaseImage(MImage** image);
IMVARA_EXPORT void mcvReleaseImage1(MImage* image);
IMVARA_EXPORT MImage* mcvClone(MImage* image);
IMVARA_EXPORT MImage* mcvGrayStyle(MImage* image);

// The largest document in region (all zeros: the whole image).
IMVARA_EXPORT bool mcvDetectRect(MImage* image, float& angle, MPoint* corners, MRect region);
// Every document in region, in reading order (rows, then left to right).
// The records are C++ ones that start zeroed, laid out as C would lay them out; the names are C's only
// so that the program can bind them at run time, and no C code calls the library.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
IMVARA_EXPORT MRectRArray mcvDetectRectMulti(MImage* image, MRect region);
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
// The area upright; its corners may be in any order.
IMVARA_EXPORT MImage* mcvCutR(MImage* image, MRectR area);

// Paints the dark regions that reach the image border within depth pixels of it
// (-1: 5 % of the shorter side), grown by extend pixels, in colour r, g, b.
// threshold is the grey level below which a pixel counts as dark (-1: automatic).
IMVARA_EXPORT bool mcvFillBorder(MImage* image, int extend, int threshold, int depth, int r, int g, int b);
// Paper to white, per channel; level -100..100 brightens or darkens on top (0: none).
IMVARA_EXPORT bool mcvBrightBalance(MImage* image, int level);
// Removes dark specks: dark pixels with at most maxArea dark pixels (their own included)
// in the square of radius isolation + the root of maxArea round them.
IMVARA_EXPORT bool mcvRemoveNoise(MImage* image, int maxArea, int isolation);
// Smooths the grain of the paper, leaving text edges; level 0 automatic, 1..10 stronger.
IMVARA_EXPORT bool mcvNoise(MImage* image, int level);
// Evens out the illumination and turns the paper white; strong also whitens light grey.
IMVARA_EXPORT bool mcvBackGroundSmooth(MImage* image, bool strong);
// Document enhancement in one step: white paper, black text, grey elsewhere;
// with keepRed red marks (seals, stamps) keep their colour. level 0..3 darkens the text more.
IMVARA_EXPORT bool mcvEnhancement3In1(MImage* image, int level, bool keepRed);
IMVARA_EXPORT bool mcvInverse(MImage* image);
// Drops red ink: pixels whose red exceeds green and blue by chroma or more
// become paper, at least lift bright.
IMVARA_EXPORT void mcvColorDropout(MImage* image, int lift, int chroma);
// Enhanced colour: white balance, contrast and saturation, each in percent of the automatic amount.
IMVARA_EXPORT MImage* mcvColorBlance(MImage* image, int whiteBalance, int contrast, int saturation);
// Black text on white, 1 channel of 0 and 255.
IMVARA_EXPORT MImage* mcvAdaptiveThreshold(MImage* image);
// 1 channel of 0 and 255. method 0: fixed threshold (threshold, 0 meaning 128),
// 1: ordered 4 x 4, 2: ordered 8 x 8, 3: error diffusion. brightness and contrast
// run 0..100 with 50 neutral.
IMVARA_EXPORT MImage* mcvHalftone(MImage* image, int method, int threshold, int brightness, int contrast);
// The UTF-8 text in the face of the font file (else a font that covers the
// text, else DejaVu Sans), fontHeight pixels high (0: from the image size), in
// colour r, g, b with transparency 0 (opaque) .. 1. position 0 bottom right,
// 1 bottom left, 2 top left, 3 top right, 4 centre.
IMVARA_EXPORT MImage* mcvWaterMark2(MImage* image, char* text, char* font, long fontHeight, long r, long g,
                                    long b, float transparency, int position);
