// The camera library's interface (morviksdk.h) for the program, the library
// itself loaded from the program's folder on the first call: the camera's
// image libraries (OpenCV and its LAPACK, BLAS and TBB) stay out of the
// program's start, and the first call comes from the device discovery's
// thread. Without the library every call fails: no camera is listed.
#include "helper/lazymodule.h"

#include <morviksdk.h>

namespace {

// What a call answers when the library is missing: the library's own "no such camera".
constexpr long kNoLibrary = -1;

LazyModule& cameraLibrary()
{
    static LazyModule library("MorvikSDK");
    return library;
}

template <typename F> F entry(const char* name)
{
    return cameraLibrary().entry<F>(name);
}

} // namespace

long Cam_GetDevCount(long* count)
{
    static const auto call = entry<long (*)(long*)>("Cam_GetDevCount");
    if (!call) {
        if (count) {
            *count = 0;
        }
        return kNoLibrary;
    }
    return call(count);
}

long Cam_GetDevName(long index, char* name)
{
    static const auto call = entry<long (*)(long, char*)>("Cam_GetDevName");
    return call ? call(index, name) : kNoLibrary;
}

long Cam_GetCameraFormatCount(long index, long* count)
{
    static const auto call = entry<long (*)(long, long*)>("Cam_GetCameraFormatCount");
    if (!call) {
        if (count) {
            *count = 0;
        }
        return kNoLibrary;
    }
    return call(index, count);
}

long Cam_GetCameraFormatName(long format, char* name)
{
    static const auto call = entry<long (*)(long, char*)>("Cam_GetCameraFormatName");
    return call ? call(format, name) : kNoLibrary;
}

long Cam_GetCameraResolutionCount(long index, long format, long* count)
{
    static const auto call = entry<long (*)(long, long, long*)>("Cam_GetCameraResolutionCount");
    if (!call) {
        if (count) {
            *count = 0;
        }
        return kNoLibrary;
    }
    return call(index, format, count);
}

long Cam_GetCameraResolutionName(long resolution, long* width, long* height)
{
    static const auto call = entry<long (*)(long, long*, long*)>("Cam_GetCameraResolutionName");
    return call ? call(resolution, width, height) : kNoLibrary;
}

long Cam_SetCameraFormat(long index, long format)
{
    static const auto call = entry<long (*)(long, long)>("Cam_SetCameraFormat");
    return call ? call(index, format) : kNoLibrary;
}

long Cam_SetCameraResolution(long index, long width, long height)
{
    static const auto call = entry<long (*)(long, long, long)>("Cam_SetCameraResolution");
    return call ? call(index, width, height) : kNoLibrary;
}

long Cam_CameraCaptureStart(long index, CameraFrameCallback callback)
{
    static const auto call = entry<long (*)(long, CameraFrameCallback)>("Cam_CameraCaptureStart");
    return call ? call(index, callback) : kNoLibrary;
}

long Cam_CameraCaptureStop()
{
    static const auto call = entry<long (*)()>("Cam_CameraCaptureStop");
    return call ? call() : 0;
}

long Cam_SetAutoCrop(int mode)
{
    static const auto call = entry<long (*)(int)>("Cam_SetAutoCrop");
    return call ? call(mode) : kNoLibrary;
}

long Cam_RectSizeImage(int step)
{
    static const auto call = entry<long (*)(int)>("Cam_RectSizeImage");
    return call ? call(step) : kNoLibrary;
}

long Cam_CameraCaptureFile(long index, char* path, IMAGEPARAM param)
{
    static const auto call = entry<long (*)(long, char*, IMAGEPARAM)>("Cam_CameraCaptureFile");
    return call ? call(index, path, param) : kNoLibrary;
}
