// The thumbnail worker's rendering on any bytes, as a PDF file and as a picture: a thumbnail within
// 200 x 200 pixels or none, never a crash.

#include "thread/thumbnailrenderer.h"

#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ThumbnailRenderer renderer;
    for (const char* suffix : {"pdf", "jpg"}) {
        bool hasResult = false;
        const QImage thumbnail = renderer.render(FuzzInput::asFile(data, size, suffix), &hasResult);
        if (thumbnail.width() > ThumbnailRenderer::kSide || thumbnail.height() > ThumbnailRenderer::kSide) {
            qFatal("a thumbnail of %d x %d", thumbnail.width(), thumbnail.height());
        }
    }
    return 0;
}
