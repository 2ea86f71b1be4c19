// The PDF page render the program does, on any bytes: the first page at the size of a thumbnail,
// through the PDF renderer's library loaded from the harness's folder as the program loads it from its
// own; a picture within that size or none, never a crash.

#include "PDF/pdffirstpage.h"
#include "thread/thumbnailrenderer.h"

#include "fuzzinput.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInput::setUp();
    // Without the renderer's library every input would be refused alike and the run would test nothing.
    static const char onePage[] = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                                  "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                                  "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
                                  "trailer << /Root 1 0 R >>\n%%EOF\n";
    QImage page;
    const QByteArray path =
        FuzzInput::asFile(reinterpret_cast<const uint8_t*>(onePage), sizeof onePage - 1, "pdf");
    if (!PdfFirstPage::render(QFile::decodeName(path), ThumbnailRenderer::kSide, &page) || page.isNull()) {
        std::fprintf(stderr, "fuzz_pdfrender: the PDF renderer's library does not render a plain page\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr int kSide = ThumbnailRenderer::kSide;
    QImage page;
    if (PdfFirstPage::render(QFile::decodeName(FuzzInput::asFile(data, size, "pdf")), kSide, &page) &&
        (page.width() > kSide + 1 || page.height() > kSide + 1)) {
        qFatal("the first page rendered at %d x %d", page.width(), page.height());
    }
    return 0;
}
