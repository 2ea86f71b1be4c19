#pragma once

#include <imvaratypes.h>

#include <QString>

// The image library bound by name at run time. The library is looked up in
// the program's own directory; when it or one of its entry points is missing,
// the matching pointers stay null, and callers test a pointer before calling
// through it. Each holder is used by one thread; the library itself allows
// several holders to call it at the same time.
class ImvaraHelper
{
public:
    // Binds "libImvara.so" from the program's directory: 0 when the library
    // loaded, -1 (every pointer null) when it did not.
    int loadImage();
    // The same, from the given directory.
    int loadImageFrom(const QString& directory);

    fmcvInit mcvInit = nullptr;
    fmcvCreateImageFromArray mcvCreateImageFromArray = nullptr;
    fmcvLoadImage mcvLoadImage = nullptr;
    fmcvSaveImage mcvSaveImage = nullptr;
    fmcvGetImageData mcvGetImageData = nullptr;
    fmcvReleaseImage mcvReleaseImage = nullptr;
    fmcvReleaseImage1 mcvReleaseImage1 = nullptr;
    fmcvClone mcvClone = nullptr;
    fmcvGrayStyle mcvGrayStyle = nullptr;
    fmcvDetectRect mcvDetectRect = nullptr;
    fmcvDetectRectMulti mcvDetectRectMulti = nullptr;
    fmcvCutR mcvCutR = nullptr;
    fmcvFillBorder mcvFillBorder = nullptr;
    fmcvBrightBalance mcvBrightBalance = nullptr;
    fmcvRemoveNoise mcvRemoveNoise = nullptr;
    fmcvNoise mcvNoise = nullptr;
    fmcvBackGroundSmooth mcvBackGroundSmooth = nullptr;
    fmcvEnhancement3In1 mcvEnhancement3In1 = nullptr;
    fmcvInverse mcvInverse = nullptr;
    fmcvColorDropout mcvColorDropout = nullptr;
    fmcvColorBlance mcvColorBlance = nullptr;
    fmcvAdaptiveThreshold mcvAdaptiveThreshold = nullptr;
    fmcvHalftone mcvHalftone = nullptr;
    fmcvWaterMark2 mcvWaterMark2 = nullptr;

private:
    void clear();
};
