// The PDF writer's JPEG intake on any bytes: the header check, and the page the writer then adds to a
// document that is discarded unsaved.

#include "hpdfoperation/hpdfoperation.h"
#include "hpdfoperation/jpegheader.h"

#include "fuzzinput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    JpegHeader::fromJpegData(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)));
    const QByteArray path = FuzzInput::asFile(data, size, "jpg");
    hpdfoperation writer;
    writer.jpeg2pdf(path.constData(), "unused.pdf", HPDF_PAGE_SIZE_A4, true, false);
    writer.deletePDF();
    return 0;
}
