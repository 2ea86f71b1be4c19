// A stand-in for libImvara.so that forwards every entry point to the real
// library, except that the test may dictate what one-document detection
// finds and make an image's pixels fail, and it records the
// areas it is asked to cut. The real library never reports an angle outside
// (-45, 45] and never fails on sound input, so these roads of the pipeline
// can only be reached this way.

#include <imvaratypes.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#define SHIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Opens the real library on first use, once for the process through a function-local static. Any
// failure aborts, since no forwarded entry point could work without it.
void* real()
{
    static void* const handle = dlopen(REAL_IMVARA_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "imvarashim: %s\n", dlerror());
        std::abort();
    }
    return handle;
}

// Looks name up in the real library on every call and casts it to the function-pointer type F. It
// aborts when the symbol is missing, so a mismatch fails loudly instead of calling through a null
// pointer.
template <typename F> F forward(const char* name)
{
    void* symbol = dlsym(real(), name);
    if (!symbol) {
        std::fprintf(stderr, "imvarashim: no %s in the real library\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(symbol);
}

// While set, mcvDetectRect answers from g_angle and g_corners and never calls the real library; it
// stays set until imvaraShimReset.
bool g_dictated = false;
float g_angle = 0.0f;
MPoint g_corners[4];
int g_cutCount = 0;
MRectR g_lastCut;
// 0 means no call fails, because g_dataCalls is at least 1 by the time it is compared.
int g_failDataCall = 0;
int g_dataCalls = 0;

} // namespace

// Test controls.
SHIM_EXPORT void imvaraShimReset()
{
    // g_angle and g_corners are left as they are; they are only read while g_dictated is true.
    g_dictated = false;
    g_cutCount = 0;
    g_lastCut = MRectR();
    g_failDataCall = 0;
    g_dataCalls = 0;
}

// corners must point to four points, which are copied, so the caller's array need not outlive this
// call.
SHIM_EXPORT void imvaraShimDictateDetection(float angle, const MPoint* corners)
{
    g_dictated = true;
    g_angle = angle;
    for (int i = 0; i < 4; ++i) {
        g_corners[i] = corners[i];
    }
}

// The call-th call of mcvGetImageData (from 1) gives no pixels.
SHIM_EXPORT void imvaraShimFailImageData(int call)
{
    // For call 2: the first mcvGetImageData forwards, the second returns nullptr, and the third
    // and later forward again.
    g_failDataCall = call;
}

SHIM_EXPORT int imvaraShimCutCount()
{
    return g_cutCount;
}

SHIM_EXPORT MRectR imvaraShimLastCut()
{
    return g_lastCut;
}

// The entry points.
SHIM_EXPORT bool mcvDetectRect(MImage* image, float& angle, MPoint* corners, MRect region)
{
    if (!g_dictated) {
        return forward<fmcvDetectRect>("mcvDetectRect")(image, angle, corners, region);
    }
    angle = g_angle;
    for (int i = 0; i < 4; ++i) {
        corners[i] = g_corners[i];
    }
    return true;
}

SHIM_EXPORT MImage* mcvCutR(MImage* image, MRectR area)
{
    // The cut is recorded before forwarding, so it counts even when the real cut fails.
    ++g_cutCount;
    g_lastCut = area;
    return forward<fmcvCutR>("mcvCutR")(image, area);
}

// f##name is the library's function-pointer type for the entry point, and #name is its symbol name
// for the lookup.
#define SHIM_FORWARD(name, result, params, args)                                                             \
    SHIM_EXPORT result name params                                                                           \
    {                                                                                                        \
        return forward<f##name>(#name) args;                                                                 \
    }

SHIM_EXPORT unsigned char* mcvGetImageData(MImage* image)
{
    // Counted on every call, including the failing one, so the numbers match the argument of
    // imvaraShimFailImageData.
    if (++g_dataCalls == g_failDataCall) {
        return nullptr;
    }
    return forward<fmcvGetImageData>("mcvGetImageData")(image);
}

SHIM_FORWARD(mcvInit, bool, (), ())
SHIM_FORWARD(mcvLoadImage, MImage*, (char* path), (path))
SHIM_FORWARD(mcvCreateImageFromArray, MImage*, (int w, int h, int c, char* d, bool b), (w, h, c, d, b))
SHIM_FORWARD(mcvSaveImage, bool, (const char* p, MImage* i, int x, int y, int q, bool o), (p, i, x, y, q, o))
SHIM_FORWARD(mcvReleaseImage, void, (MImage * *i), (i))
SHIM_FORWARD(mcvReleaseImage1, void, (MImage * i), (i))
SHIM_FORWARD(mcvClone, MImage*, (MImage * i), (i))
SHIM_FORWARD(mcvGrayStyle, MImage*, (MImage * i), (i))
SHIM_FORWARD(mcvDetectRectMulti, MRectRArray, (MImage * i, MRect r), (i, r))
SHIM_FORWARD(mcvFillBorder, bool, (MImage * i, int a, int b, int c, int r, int g, int bl),
             (i, a, b, c, r, g, bl))
SHIM_FORWARD(mcvBrightBalance, bool, (MImage * i, int l), (i, l))
SHIM_FORWARD(mcvRemoveNoise, bool, (MImage * i, int a, int b), (i, a, b))
SHIM_FORWARD(mcvNoise, bool, (MImage * i, int l), (i, l))
SHIM_FORWARD(mcvBackGroundSmooth, bool, (MImage * i, bool s), (i, s))
SHIM_FORWARD(mcvEnhancement3In1, bool, (MImage * i, int l, bool k), (i, l, k))
SHIM_FORWARD(mcvInverse, bool, (MImage * i), (i))
SHIM_FORWARD(mcvColorDropout, void, (MImage * i, int l, int c), (i, l, c))
SHIM_FORWARD(mcvColorBlance, MImage*, (MImage * i, int w, int c, int s), (i, w, c, s))
SHIM_FORWARD(mcvAdaptiveThreshold, MImage*, (MImage * i), (i))
SHIM_FORWARD(mcvHalftone, MImage*, (MImage * i, int m, int t, int b, int c), (i, m, t, b, c))
SHIM_FORWARD(mcvWaterMark2, MImage*,
             (MImage * i, char* t, char* f, long h, long r, long g, long b, float tr, int p),
             (i, t, f, h, r, g, b, tr, p))
