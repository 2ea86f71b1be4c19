// Times the program's PDF writer on 100 JPEG pages (A4 at 300 dpi), and its JPEG decoder on one such
// page against libjpeg's own decode of it as djpeg does it (file in, default integer DCT), in this
// process both, interleaved; also against the floating point DCT the program's decoder uses. The
// writer's comparison with img2pdf is made as whole processes by bench_workers.

#include "Jpeg/cjpeg_fendo.h"
#include "hpdfoperation/hpdfoperation.h"

#include "common/benchrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <jpeglib.h>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kPages = 100;
constexpr int kRuns = 5;
// Decoding one page is short, so it is repeated more often to steady the median.
constexpr int kDecodeRuns = 15;

// A scanned text page: paper with a little noise, lines of dark words, a grey photograph; each page
// its own word lengths and noise.
std::vector<unsigned char> scannedPage(unsigned seed)
{
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
    unsigned state = seed * 2654435761u + 1;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const unsigned char paper = static_cast<unsigned char>(226 + next() % 9);
        rgb[i] = paper;
        rgb[i + 1] = static_cast<unsigned char>(paper + 3);
        rgb[i + 2] = static_cast<unsigned char>(paper + 6);
    }
    auto fill = [&](int x0, int y0, int w, int h, int level) {
        for (int y = y0; y < y0 + h && y < kHeight; ++y) {
            for (int x = x0; x < x0 + w && x < kWidth; ++x) {
                unsigned char* p = &rgb[(size_t(y) * kWidth + x) * 3];
                p[0] = p[1] = p[2] = static_cast<unsigned char>(level + next() % 20);
            }
        }
    };
    for (int y = 300; y < 3200; y += 70) {
        for (int x = 220; x < 2250;) {
            const int length = 60 + int(next() % 240);
            fill(x, y, std::min(length, 2250 - x), 34, 25);
            x += length + 30;
        }
    }
    for (int y = 700; y < 1200; ++y) {
        for (int x = 1300; x < 2000; ++x) {
            unsigned char* p = &rgb[(size_t(y) * kWidth + x) * 3];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(40 + (x * 3 + y * 2) % 160);
        }
    }
    return rgb;
}

double medianMs(const std::function<bool()>& work, int runs = kRuns)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!work()) {
            return -1;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// libjpeg's own decode of a file into one buffer of pixels, as djpeg drives it: a stdio source and the
// library's defaults but for the DCT.
bool libjpegDecode(const QByteArray& path, J_DCT_METHOD dct)
{
    FILE* file = std::fopen(path.constData(), "rb");
    if (!file) {
        return false;
    }
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = dct;
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
    // Unfilled, as the program's decoder leaves its buffer until the rows come.
    const std::unique_ptr<unsigned char[]> pixels(new unsigned char[rowBytes * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.get() + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return rowBytes > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("preparing %d JPEG pages of %d x %d (A4, 300 dpi, quality 50)...\n", kPages, kWidth, kHeight);
    JPEGInfo_Fendo info;
    info.xResolution = {300000, 1000};
    info.yResolution = {300000, 1000};
    info.compression = 50;
    QStringList pages;
    CJpeg_Fendo jpeg;
    for (int i = 0; i < kPages; ++i) {
        const std::vector<unsigned char> rgb = scannedPage(unsigned(i));
        const QString name = dir.filePath(QStringLiteral("page%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        if (jpeg.saveImageToJpeg(rgb.data(), kWidth, kHeight, 24, QFile::encodeName(name).constData(),
                                 info) != 1) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        pages.append(name);
    }
    qint64 inputBytes = 0;
    for (const QString& page : pages) {
        inputBytes += QFileInfo(page).size();
    }

    const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
    const QByteArray ours8 = QFile::encodeName(ours);
    std::vector<QByteArray> pages8;
    for (const QString& page : pages) {
        pages8.push_back(QFile::encodeName(page));
    }
    const double oursMs = medianMs([&] {
        hpdfoperation writer;
        for (int i = 0; i < kPages; ++i) {
            if (writer.jpeg2pdf(pages8[size_t(i)].constData(), ours8.constData(), HPDF_PAGE_SIZE_A4, true,
                                i == kPages - 1) != 0) {
                return false;
            }
        }
        return true;
    });
    const qint64 oursBytes = QFileInfo(ours).size();
    std::printf("\n100 pages into one PDF in this process (input %.1f MB of JPEG)\n", inputBytes / 1e6);
    std::printf("  hpdfoperation  %8.1f ms  %10lld bytes\n", oursMs, static_cast<long long>(oursBytes));

    std::printf("  (against img2pdf as whole processes: bench_workers)\n");

    const QByteArray page8 = pages8.front();
    const std::function<bench::Sample()> decode = [&] {
        return bench::runHere([&] {
            unsigned char* pixels = nullptr;
            JPEGInfo_Fendo out;
            if (jpeg.readBufFromJpeg(page8.constData(), &pixels, out, 0, 0) != 0) {
                return false;
            }
            delete[] pixels;
            return true;
        });
    };
    const std::vector<bench::Figures> figures = bench::interleave(
        kDecodeRuns,
        {decode, [&] { return bench::runHere([&] { return libjpegDecode(page8, JDCT_ISLOW); }); },
         [&] { return bench::runHere([&] { return libjpegDecode(page8, JDCT_FLOAT); }); }});
    std::printf("\ndecoding one page (%lld bytes), in this process, %d rounds interleaved\n",
                static_cast<long long>(QFileInfo(pages.front()).size()), kDecodeRuns);
    bench::printFigures("readBufFromJpeg", figures[0]);
    bench::printFigures("libjpeg as djpeg", figures[1]);
    bench::printFigures("libjpeg as djpeg -dct float", figures[2]);
    if (!figures[0].ok || !figures[1].ok || !figures[2].ok) {
        std::printf("  a decode failed\n");
        return 1;
    }
    bench::printRatio("readBufFromJpeg / djpeg's decode", figures[0], figures[1], 1.1);
    bench::printRatio("readBufFromJpeg / djpeg's decode, float DCT", figures[0], figures[2], 1.1);
    return 0;
}
