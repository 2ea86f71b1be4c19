#pragma once

// libMorvikSDK: document cameras as a C interface. Real cameras are USB video
// class devices reached through V4L2; virtual document cameras, switched on by
// the environment (see below), stand in where no camera is attached.
//
// Calls and threads: enumeration (the count, name, format and frame-size calls)
// may run on any one thread at a time; every other call is made from one
// thread (the program's GUI thread). Frames arrive on a thread of the library.
//
// Result codes: 0 is success. The names of the codes below are the library's;
// callers test the numbers.
//
// Environment, read at every Cam_GetDevCount:
//   MORVIK_VIRTUAL=N          adds N virtual cameras after the real ones
//   MORVIK_VIRTUAL=only       hides the real cameras and adds one virtual camera
//   MORVIK_VIRTUAL=only:N     hides the real cameras and adds N (0 allowed)
//   MORVIK_VIRTUAL_SCENE      "page" (default: one page turned a few degrees on a
//                             desk), "multi" (three cards), "blank" (the desk
//                             alone) or the path of an image file
//   MORVIK_VIRTUAL_FAIL       failures of the virtual cameras, comma separated:
//                             start:7, start:-1, start:5 (Cam_CameraCaptureStart
//                             returns that code), capture:-1, capture:-2
//                             (Cam_CameraCaptureFile returns that code),
//                             noframes (the video runs but no frame comes),
//                             nullframes (every frame is handed over as null data)

#include <imvaratypes.h>

#include <cstddef>

#define MORVIK_EXPORT extern "C" __attribute__((visibility("default")))

enum MorvikResult
{
    MORVIK_OK = 0,
    MORVIK_FAILED = -1,       // no such camera, nothing streams, or the step failed
    MORVIK_CAMERA_GONE = -2,  // the camera was unplugged while it streamed
    MORVIK_BAD_ARGUMENT = 4,  // a null pointer or a value out of range
    MORVIK_STREAM_FAILED = 5, // the camera opened but its video did not start
    MORVIK_CANNOT_OPEN = 7    // the camera cannot be opened (in use, no permission, unplugged)
};

// Sizes of the caller's buffers.
constexpr std::size_t MORVIK_NAME_SIZE = 256;  // Cam_GetDevName, Cam_GetCameraFormatName
constexpr std::size_t MORVIK_PATH_SIZE = 2560; // Cam_CameraCaptureFile

// nFormatType of the frame callback: the only layout the library delivers.
constexpr int MORVIK_FRAME_RGB24 = 0;

// Called once per preview frame on the library's own thread: w x h pixels of
// three bytes R, G, B, rows of exactly w * 3 bytes, size = w * h * 3. The
// buffer belongs to the library and is valid until the callback returns. A
// null data stands for a frame the camera could not deliver. The return value
// is not used. The callback must not call the library's functions.
typedef int (*CameraFrameCallback)(void* data, int size, int w, int h, int nFormatType);

// The record of one capture, passed by value. A default-constructed record
// (IMAGEPARAM param; or IMAGEPARAM param{};) is all zeros, which is what every
// field not used means; it needs no memset. Of the enhancements (bIsTextEn,
// bColorBlance, bRedEn, bInverse, bColorDropOut) only the first one set is applied.
struct IMAGEPARAM
{
    int nCropType = 0;                // 0 whole frame, 1 the largest document, 2 or 3 every document
    MPoint mp4[4];                    // not read by this library
    bool bIsTextEn = false;           // document enhancement (white paper, black text)
    int nRotate = 0;                  // degrees clockwise, as the preview is shown: 0, 90, 180, 270
    int nColorType = 0;               // 0 colour, 1 grey, 2 black and white (other values: colour)
    bool bIsWater = false;            // draw the text szWaterContent at the bottom right
    bool bIsWaterImage = false;       // not read by this library
    char* szWaterImagePath = nullptr; // not read by this library
    int x = 0;                        // not read by this library
    int y = 0;                        // not read by this library
    int nR = 0;                       // watermark colour, 0..255 each
    int nG = 0;
    int nB = 0;
    int nFont = 0;                   // not read by this library
    char* szWaterContent = nullptr;  // UTF-8 watermark text; null or empty draws none
    unsigned char* buffer = nullptr; // not read by this library
    int nWidth = 0;                  // not read by this library
    int nHeight = 0;                 // not read by this library
    int nSize = 0;                   // not read by this library
    bool bColorBlance = false;       // colour enhancement
    bool bRedEn = false;             // document enhancement that keeps red stamps
    bool bInverse = false;           // negative
    bool bColorDropOut = false;      // red ink removed
    bool bNoise = false;             // dark specks removed
    bool bFillBorder = false;        // empty corners of a cut document painted white
    bool bRemoveFinger = false;      // not read by this library
    bool bAutoCampture = false;      // not read by this library
    int matrixSize = 0;              // not read by this library
};

static_assert(sizeof(void*) == 8, "the record is laid out for 64-bit programs");
static_assert(sizeof(IMAGEPARAM) == 128, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nCropType) == 0, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, mp4) == 4, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bIsTextEn) == 36, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nRotate) == 40, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nColorType) == 44, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bIsWater) == 48, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bIsWaterImage) == 49, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, szWaterImagePath) == 56, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, x) == 64, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, y) == 68, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nR) == 72, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nG) == 76, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nB) == 80, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nFont) == 84, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, szWaterContent) == 88, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, buffer) == 96, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nWidth) == 104, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nHeight) == 108, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, nSize) == 112, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bColorBlance) == 116, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bRedEn) == 117, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bInverse) == 118, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bColorDropOut) == 119, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bNoise) == 120, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bFillBorder) == 121, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bRemoveFinger) == 122, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, bAutoCampture) == 123, "IMAGEPARAM layout");
static_assert(offsetof(IMAGEPARAM, matrixSize) == 124, "IMAGEPARAM layout");

// Enumeration. Cam_GetDevCount looks for cameras anew; the indexes then count
// from 0 in that list. The name calls refer to the camera (and format) of the
// count call before them. Names are UTF-8, NUL-terminated within
// MORVIK_NAME_SIZE bytes and never cut inside a character.
MORVIK_EXPORT long Cam_GetDevCount(long* count);
MORVIK_EXPORT long Cam_GetDevName(long index, char* name);
// The formats the library can decode, "MJPG" first when the camera offers it.
MORVIK_EXPORT long Cam_GetCameraFormatCount(long index, long* count);
MORVIK_EXPORT long Cam_GetCameraFormatName(long format, char* name);
// The frame sizes of a format, ascending by area (then width), no duplicates.
MORVIK_EXPORT long Cam_GetCameraResolutionCount(long index, long format, long* count);
MORVIK_EXPORT long Cam_GetCameraResolutionName(long resolution, long* width, long* height);

// The format and frame size the next start uses; on the streaming camera they
// take effect at once (the video restarts at the new setting). A size the
// format does not offer is refused and leaves the setting as it was.
MORVIK_EXPORT long Cam_SetCameraFormat(long index, long format);
MORVIK_EXPORT long Cam_SetCameraResolution(long index, long width, long height);

// Starts the video of one camera (one at a time: a running one is stopped
// first). 0 started; -1 no such camera; 7 cannot open; 5 the video does not
// start; 4 null callback.
MORVIK_EXPORT long Cam_CameraCaptureStart(long index, CameraFrameCallback callback);
// Stops the video. When it returns no callback runs any more. Always 0.
MORVIK_EXPORT long Cam_CameraCaptureStop();

// Preview settings, kept across starts. Auto-crop 0 off, 1 outlines the largest
// document, 2 every document; zoom 0 (none) to 8 enlarges the centre of the
// preview. A value out of range is refused with 4.
MORVIK_EXPORT long Cam_SetAutoCrop(int mode);
MORVIK_EXPORT long Cam_RectSizeImage(int step);

// Writes the newest full frame (never zoomed, never outlined), processed as the
// record says, to the UTF-8 path in the MORVIK_PATH_SIZE-byte buffer; the
// suffix (jpg, jpeg, png, bmp, tif, tiff) names the file type. A taken name is
// never overwritten: the file gets "(1)", "(2)" ... before its suffix. The
// buffer then holds the path written; with nCropType 2 or 3 the path of every
// area file, each followed by ";" (areas whose path would not fit are not
// written). 0 success, -1 failure (nothing written), -2 the camera is gone.
MORVIK_EXPORT long Cam_CameraCaptureFile(long index, char* path, IMAGEPARAM param);
