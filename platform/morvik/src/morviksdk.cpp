// The exported C functions. Nothing may leave them as an exception (OpenCV and
// the standard library throw on exhaustion): every one becomes MORVIK_FAILED.

#include <morviksdk.h>

#include "cameralibrary.h"

#include <QtGlobal>

#include <exception>

namespace {

// Returns the call's own result code. Any exception, standard or not, is logged with the exported
// function's name and becomes MORVIK_FAILED.
template <typename Call> long guarded(const char* function, Call call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        qWarning("%s failed: %s", function, e.what());
    } catch (...) {
        qWarning("%s failed", function);
    }
    return MORVIK_FAILED;
}

// Every export works on the one CameraLibrary instance.
morvik::CameraLibrary& library()
{
    return morvik::CameraLibrary::instance();
}

} // namespace

long Cam_GetDevCount(long* count)
{
    // The lambdas capture the parameters by reference; each one runs before its export returns, so
    // the references stay valid.
    return guarded(__func__, [&] { return library().deviceCount(count); });
}

long Cam_GetDevName(long index, char* name)
{
    return guarded(__func__, [&] { return library().deviceName(index, name); });
}

long Cam_GetCameraFormatCount(long index, long* count)
{
    return guarded(__func__, [&] { return library().formatCount(index, count); });
}

long Cam_GetCameraFormatName(long format, char* name)
{
    return guarded(__func__, [&] { return library().formatName(format, name); });
}

long Cam_GetCameraResolutionCount(long index, long format, long* count)
{
    return guarded(__func__, [&] { return library().resolutionCount(index, format, count); });
}

long Cam_GetCameraResolutionName(long resolution, long* width, long* height)
{
    return guarded(__func__, [&] { return library().resolutionName(resolution, width, height); });
}

long Cam_SetCameraFormat(long index, long format)
{
    return guarded(__func__, [&] { return library().setFormat(index, format); });
}

long Cam_SetCameraResolution(long index, long width, long height)
{
    return guarded(__func__, [&] { return library().setResolution(index, width, height); });
}

long Cam_CameraCaptureStart(long index, CameraFrameCallback callback)
{
    // The caller's callback is passed through to the library as it is.
    return guarded(__func__, [&] { return library().start(index, callback); });
}

long Cam_CameraCaptureStop()
{
    return guarded(__func__, [&] { return library().stop(); });
}

long Cam_SetAutoCrop(int mode)
{
    return guarded(__func__, [&] { return library().setAutoCrop(mode); });
}

long Cam_RectSizeImage(int step)
{
    return guarded(__func__, [&] { return library().setZoom(step); });
}

long Cam_CameraCaptureFile(long index, char* path, IMAGEPARAM param)
{
    // param is the export's own by-value copy of the record; the lambda refers to that copy.
    return guarded(__func__, [&] { return library().captureFile(index, path, param); });
}
