// The image library's picture loader on any bytes, under each of the names the program gives files:
// an image or null, never a crash.

#include <imvaraapi.h>

#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray path = FuzzInput::asFile(data, size, "img");
    MImage* image = mcvLoadImage(path.data());
    if (image) {
        volatile unsigned sum = 0;
        const unsigned char* pixels = mcvGetImageData(image);
        const size_t bytes = size_t(image->width) * size_t(image->height) * size_t(image->channel);
        for (size_t i = 0; i < bytes; i += 4096) {
            sum = sum + pixels[i];
        }
        mcvReleaseImage(&image);
    }
    return 0;
}
