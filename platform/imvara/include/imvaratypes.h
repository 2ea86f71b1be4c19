#pragma once

// The value records of the image library and the types of its C entry points.
// The library and every program that loads it at run time include this one
// header, so both sides agree on the binary layout; the static_asserts below
// pin it (little-endian, natural alignment).

#include <cstddef>
#include <cstdint>

// An image made by the library. Programs read width, height and channel; the
// pixels are reached through mcvGetImageData, never through these fields.
struct MImage
{
    int32_t width;
    int32_t height;
    int32_t channel;   // 3: blue, green, red; 1: grey
    int32_t widthStep; // bytes per row
    char* data;
    int64_t dataIndex;
    int32_t xDPI;
    int32_t yDPI;
};

struct MPoint
{
    int32_t x = 0;
    int32_t y = 0;

    MPoint() = default;
    MPoint(int32_t px, int32_t py) : x(px), y(py) {}
};

// A search area; right and bottom are exclusive. All zeros means the whole image.
struct MRect
{
    int32_t m_nLeft = 0;
    int32_t m_nTop = 0;
    int32_t m_nRight = 0;
    int32_t m_nBotton = 0;

    MRect() = default;
    MRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : m_nLeft(left), m_nTop(top), m_nRight(right), m_nBotton(bottom)
    {
    }
};

// A document area: its corners top-left, top-right, bottom-right, bottom-left
// (pixel edges, so a whole w x h image is (0, 0) .. (w, h)) and the angle of its
// top edge in degrees, in (-45, 45], positive when the document is turned clockwise.
struct MRectR
{
    MPoint m_pt[4];
    float m_fAngle = 0.0f;
};

constexpr int MRECTR_ARRAY_CAPACITY = 100;

struct MRectRArray
{
    MRectR m_rectR[MRECTR_ARRAY_CAPACITY];
    int32_t m_nCount = 0;
};

static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit programs");

static_assert(sizeof(MImage) == 40, "MImage layout");
static_assert(offsetof(MImage, width) == 0, "MImage layout");
static_assert(offsetof(MImage, height) == 4, "MImage layout");
static_assert(offsetof(MImage, channel) == 8, "MImage layout");
static_assert(offsetof(MImage, widthStep) == 12, "MImage layout");
static_assert(offsetof(MImage, data) == 16, "MImage layout");
static_assert(offsetof(MImage, dataIndex) == 24, "MImage layout");
static_assert(offsetof(MImage, xDPI) == 32, "MImage layout");
static_assert(offsetof(MImage, yDPI) == 36, "MImage layout");

static_assert(sizeof(MPoint) == 8, "MPoint layout");
static_assert(offsetof(MPoint, x) == 0, "MPoint layout");
static_assert(offsetof(MPoint, y) == 4, "MPoint layout");

static_assert(sizeof(MRect) == 16, "MRect layout");
static_assert(offsetof(MRect, m_nLeft) == 0, "MRect layout");
static_assert(offsetof(MRect, m_nTop) == 4, "MRect layout");
static_assert(offsetof(MRect, m_nRight) == 8, "MRect layout");
static_assert(offsetof(MRect, m_nBotton) == 12, "MRect layout");

static_assert(sizeof(MRectR) == 36, "MRectR layout");
static_assert(offsetof(MRectR, m_pt) == 0, "MRectR layout");
static_assert(offsetof(MRectR, m_fAngle) == 32, "MRectR layout");

static_assert(sizeof(MRectRArray) == 3604, "MRectRArray layout");
static_assert(offsetof(MRectRArray, m_rectR) == 0, "MRectRArray layout");
static_assert(offsetof(MRectRArray, m_nCount) == 3600, "MRectRArray layout");

// The entry points of libImvara.so, one type per function, named after it.
typedef bool (*fmcvInit)();
typedef MImage* (*fmcvCreateImageFromArray)(int w, int h, int channels, char* data, bool bottomUp);
typedef MImage* (*fmcvLoadImage)(char* path);
typedef bool (*fmcvSaveImage)(const char* path, MImage* image, int xdpi, int ydpi, int quality,
                              bool overwrite);
typedef unsigned char* (*fmcvGetImageData)(MImage* image);
typedef void (*fmcvReleaseImage)(MImage** image);
typedef void (*fmcvReleaseImage1)(MImage* image);
typedef MImage* (*fmcvClone)(MImage* image);
typedef MImage* (*fmcvGrayStyle)(MImage* image);
typedef bool (*fmcvDetectRect)(MImage* image, float& angle, MPoint* corners, MRect region);
typedef MRectRArray (*fmcvDetectRectMulti)(MImage* image, MRect region);
typedef MImage* (*fmcvCutR)(MImage* image, MRectR area);
typedef bool (*fmcvFillBorder)(MImage* image, int extend, int threshold, int depth, int r, int g, int b);
typedef bool (*fmcvBrightBalance)(MImage* image, int level);
typedef bool (*fmcvRemoveNoise)(MImage* image, int maxArea, int isolation);
typedef bool (*fmcvNoise)(MImage* image, int level);
typedef bool (*fmcvBackGroundSmooth)(MImage* image, bool strong);
typedef bool (*fmcvEnhancement3In1)(MImage* image, int level, bool keepRed);
typedef bool (*fmcvInverse)(MImage* image);
typedef void (*fmcvColorDropout)(MImage* image, int lift, int chroma);
typedef MImage* (*fmcvColorBlance)(MImage* image, int whiteBalance, int contrast, int saturation);
typedef MImage* (*fmcvAdaptiveThreshold)(MImage* image);
typedef MImage* (*fmcvHalftone)(MImage* image, int method, int threshold, int brightness, int contrast);
typedef MImage* (*fmcvWaterMark2)(MImage* image, char* text, char* font, long fontHeight, long r, long g,
                                  long b, float transparency, int position);
