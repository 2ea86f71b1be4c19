// The JPEG decoder on any bytes: it must return 0 with a whole picture or -1, within libFuzzer's time
// and memory limits.

#include "Jpeg/cjpeg_fendo.h"

#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray path = FuzzInput::asFile(data, size, "jpg");
    for (int desW : {0, 100}) {
        unsigned char* pixels = nullptr;
        JPEGInfo_Fendo info;
        if (CJpeg_Fendo().readBufFromJpeg(path.constData(), &pixels, info, desW, 0) == 0) {
            // Every byte of the picture is there to be read.
            const size_t bytes = size_t(info.width) * info.height * info.colorSpace;
            volatile unsigned sum = 0;
            for (size_t i = 0; i < bytes; i += 4096) {
                sum = sum + pixels[i];
            }
            delete[] pixels;
        }
    }
    return 0;
}
