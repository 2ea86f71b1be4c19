// Times the program's PDF writer on 100 JPEG pages (A4 at 300 dpi) against img2pdf on the same files,
// and its JPEG decoder on one such page against djpeg. Both references run as separate processes, as
// a user would run them; the decoder reference is timed on the same page and also with the floating
// point DCT the program's decoder uses. Prints absolute figures and ratios.

#include "Jpeg/cjpeg_fendo.h"
#include "hpdfoperation/hpdfoperation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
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

bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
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
    std::printf("\n100 pages into one PDF (input %.1f MB of JPEG)\n", inputBytes / 1e6);
    std::printf("  hpdfoperation  %8.1f ms  %10lld bytes\n", oursMs, static_cast<long long>(oursBytes));

    const QString img2pdf = QStandardPaths::findExecutable(QStringLiteral("img2pdf"));
    if (img2pdf.isEmpty()) {
        std::printf("  img2pdf        not installed, no comparison\n");
    } else {
        const QString theirs = dir.filePath(QStringLiteral("img2pdf.pdf"));
        const double theirMs = medianMs([&] { return runTool(img2pdf, QStringList{"-o", theirs} + pages); });
        const qint64 theirBytes = QFileInfo(theirs).size();
        std::printf("  img2pdf        %8.1f ms  %10lld bytes\n", theirMs, static_cast<long long>(theirBytes));
        std::printf("  time ratio (hpdfoperation / img2pdf): %.3f  (target below 1)\n", oursMs / theirMs);
        std::printf("  size ratio (hpdfoperation / img2pdf): %.4f  (target 0.99 to 1.01)\n",
                    double(oursBytes) / double(theirBytes));
    }

    const QByteArray page8 = pages8.front();
    const double decodeMs = medianMs(
        [&] {
            unsigned char* pixels = nullptr;
            JPEGInfo_Fendo out;
            if (jpeg.readBufFromJpeg(page8.constData(), &pixels, out, 0, 0) != 0) {
                return false;
            }
            delete[] pixels;
            return true;
        },
        kDecodeRuns);
    std::printf("\ndecoding one page (%lld bytes)\n",
                static_cast<long long>(QFileInfo(pages.front()).size()));
    std::printf("  readBufFromJpeg      %7.1f ms\n", decodeMs);
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        std::printf("  djpeg                not installed, no comparison\n");
        return 0;
    }
    const QString out = QProcess::nullDevice();
    const double djpegMs = medianMs(
        [&] {
            return runTool(djpeg, {"-outfile", out, pages.front()});
        },
        kDecodeRuns);
    const double djpegFloatMs = medianMs(
        [&] {
            return runTool(djpeg, {"-dct", "float", "-outfile", out, pages.front()});
        },
        kDecodeRuns);
    // The same tool on an 8 x 8 picture: what starting the process and writing its output costs.
    const std::vector<unsigned char> tiny(8 * 8 * 3, 128);
    const QString tinyName = dir.filePath(QStringLiteral("tiny.jpg"));
    if (jpeg.saveImageToJpeg(tiny.data(), 8, 8, 24, QFile::encodeName(tinyName).constData(), info) != 1) {
        return 1;
    }
    const double startMs = medianMs([&] { return runTool(djpeg, {"-outfile", out, tinyName}); }, kDecodeRuns);
    std::printf("  djpeg                %7.1f ms\n", djpegMs);
    std::printf("  djpeg -dct float     %7.1f ms\n", djpegFloatMs);
    std::printf("  djpeg on 8 x 8       %7.1f ms  (process start-up)\n", startMs);
    std::printf("  ratio (readBufFromJpeg / djpeg):            %.3f  (target at most 1.1)\n",
                decodeMs / djpegMs);
    std::printf("  ratio (readBufFromJpeg / djpeg -dct float): %.3f\n", decodeMs / djpegFloatMs);
    std::printf("  ratio (readBufFromJpeg / (djpeg - start-up)): %.3f\n", decodeMs / (djpegMs - startMs));
    return 0;
}
