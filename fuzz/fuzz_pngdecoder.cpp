// The PNG decoder on any bytes: 0 with a whole picture or -1, within libFuzzer's time and memory
// limits.

#include "cpng/cpng.h"

#include "fuzzinput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray path = FuzzInput::asFile(data, size, "png");
    pic_data picture;
    if (CPNG().decode_png(path.constData(), &picture) == 0) {
        const int channels = picture.alpha_flag ? 4 : picture.color_type == 0 ? 1 : 3;
        const size_t bytes = size_t(picture.width) * size_t(picture.height) * size_t(channels);
        volatile unsigned sum = 0;
        for (size_t i = 0; i < bytes; i += 4096) {
            sum = sum + picture.rgba[i];
        }
        std::free(picture.rgba);
    }
    return 0;
}
