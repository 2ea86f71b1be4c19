// poppler's page rendering as the program does it, on any bytes: every page (up to eight) at the size
// of a large preview, a picture within 1000 x 1000 pixels or none, never a crash.

#include "PDF/pdfutils.h"

#include "fuzzinput.h"

#include <QtGlobal>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int kSide = 1000;
    PdfUtils pdf(QFile::decodeName(FuzzInput::asFile(data, size, "pdf")));
    const int pages = qMin(pdf.getNumPages(), 8);
    for (int page = 0; page < pages; ++page) {
        const QImage image = pdf.getPdfImageFitting(page, kSide);
        if (image.width() > kSide + 1 || image.height() > kSide + 1) {
            qFatal("page %d rendered at %d x %d", page, image.width(), image.height());
        }
    }
    return 0;
}
