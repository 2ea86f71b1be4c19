// Times the thumbnail worker against vipsthumbnail and the PDF merge against
// img2pdf on the same generated files. Every side runs as a whole process of
// its own (the workers through worker_driver), one processor each, the sides
// interleaved; prints minimum and median, peak memory and the ratios with
// their targets.
//
// The merge syncs its document to disk (fdatasync) before it shows it under
// its name, as a user's document must be; img2pdf leaves its own in the page
// cache. So the img2pdf side is img2pdf followed by `sync --data` of its
// document, the same fdatasync, in one timed process: both merges are timed
// with their output synced. The merge is also timed with its sync made a
// no-op by a preloaded library, shown beside them and held to no target, so a
// reader sees how much of the figure is the disk's.

#include "common/benchrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int kRounds = 5;
constexpr int kThumbnailFiles = 200;
constexpr int kMergeSizes[] = {50, 100};

QString driver()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/worker_driver");
}

// Runs program with library put in front of the C library for it alone.
bench::Sample runPreloaded(const QByteArray& library, const QString& program, const QStringList& arguments)
{
    const bool hadPreload = qEnvironmentVariableIsSet("LD_PRELOAD");
    const QByteArray preload = qgetenv("LD_PRELOAD");
    // After a preload that is there already: a sanitizer's runtime must stay first.
    qputenv("LD_PRELOAD", preload.isEmpty() ? library : preload + ':' + library);
    const bench::Sample sample = bench::runProcess(program, arguments);
    if (hadPreload) {
        qputenv("LD_PRELOAD", preload);
    } else {
        qunsetenv("LD_PRELOAD");
    }
    return sample;
}

// One processor for the outside tools that would take more.
void oneProcessor()
{
    qputenv("VIPS_CONCURRENCY", "1");
}

// A photograph-like picture: smooth shading with fine grain, so the JPEG
// holds as much data as a camera picture of that size.
QImage photo(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24u));
            line[x] = qRgb((x * 255 / width + grain) & 0xff, (y * 255 / height + grain) & 0xff,
                           ((x + y) * 128 / (width + height) + 64 + grain) & 0xff);
        }
    }
    return image;
}

// An A4 page at 300 dpi: lines of text and a photograph on white paper.
QImage documentPage(quint32 seed)
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 246));
    QRandomGenerator random(seed);
    QPainter painter(&page);
    for (int y = 300; y < 3200; y += 70) {
        for (int x = 220; x < 2250;) {
            const int length = 60 + int(random.bounded(260u));
            painter.fillRect(QRect(x, y, std::min(length, 2250 - x), 34), QColor(35, 35, 40));
            x += length + 30;
        }
    }
    painter.drawImage(QPoint(1300, 700), photo(800, 600, seed));
    painter.end();
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    return page;
}

// Writes a few distinct pictures and links them under count names, so every
// tool reads the same bytes from the same files.
QStringList makeFiles(const QString& folder, const QString& stem, int count, int distinct,
                      const std::function<QImage(int)>& picture, int quality)
{
    QStringList originals;
    for (int i = 0; i < distinct; ++i) {
        const QString path = folder + QStringLiteral("/source%1.jpg").arg(i);
        if (!picture(i).save(path, "jpg", quality)) {
            return {};
        }
        originals << path;
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/%1%2.jpg").arg(stem).arg(i, 3, 10, QLatin1Char('0'));
        if (!QFile::link(originals.at(i % distinct), path) &&
            !QFile::copy(originals.at(i % distinct), path)) {
            return {};
        }
        files << path;
    }
    return files;
}

bool thumbnails(const QString& folder)
{
    std::printf("thumbnails: %d JPEGs of 4000 x 3000 into 200 x 200, one processor each, %d rounds\n",
                kThumbnailFiles, kRounds);
    const QStringList files = makeFiles(
        folder, QStringLiteral("photo"), kThumbnailFiles, 4, [](int i) { return photo(4000, 3000, 7 + i); },
        90);
    if (files.isEmpty()) {
        std::printf("  could not write the pictures\n");
        return false;
    }
    std::vector<std::function<bench::Sample()>> sides{
        [&] { return bench::runProcess(driver(), QStringList{QStringLiteral("thumbnails")} + files); }};
    const bool haveVips = !QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")).isEmpty();
    QTemporaryDir out;
    if (haveVips) {
        const QStringList arguments =
            QStringList{QStringLiteral("--size"), QStringLiteral("200x200"), QStringLiteral("-o"),
                        out.path() + QStringLiteral("/%s.jpg")}
            << files;
        sides.push_back(
            [arguments] { return bench::runProcess(QStringLiteral("vipsthumbnail"), arguments); });
    }
    const std::vector<bench::Figures> figures = bench::interleave(kRounds, sides);
    if (!figures[0].ok) {
        std::printf("  PicThread gave no or wrong thumbnails\n");
        return false;
    }
    bench::printFigures("PicThread (worker_driver)", figures[0]);
    if (!haveVips) {
        std::printf("  vipsthumbnail not installed (package libvips-tools): no ratio\n");
        return true;
    }
    if (!figures[1].ok) {
        std::printf("  vipsthumbnail failed\n");
        return false;
    }
    bench::printFigures("vipsthumbnail", figures[1]);
    bench::printRatio("PicThread / vipsthumbnail", figures[0], figures[1], 1.5);
    return true;
}

bool pdfMerge(const QString& folder, int pageCount)
{
    std::printf("PDF merge: %d A4 pages of 300 dpi as JPEG into one document, whole processes, each document "
                "synced to disk, %d rounds\n",
                pageCount, kRounds);
    const QString pages = folder + QStringLiteral("/%1").arg(pageCount);
    QDir().mkpath(pages);
    const QStringList files = makeFiles(
        pages, QStringLiteral("page"), pageCount, 5, [](int i) { return documentPage(11 + i); }, 85);
    if (files.isEmpty()) {
        std::printf("  could not write the pages\n");
        return false;
    }
    qint64 inputBytes = 0;
    for (const QString& file : files) {
        inputBytes += QFileInfo(file).size();
    }
    // The merge without its sync reads the same files under the same names in a folder of its own, so
    // that it writes its own document beside them.
    const QString unsyncedPages = pages + QStringLiteral("/unsynced");
    QDir().mkpath(unsyncedPages);
    QStringList unsyncedFiles;
    for (const QString& file : files) {
        const QString path = unsyncedPages + QLatin1Char('/') + QFileInfo(file).fileName();
        if (!QFile::link(QFileInfo(file).canonicalFilePath(), path)) {
            std::printf("  could not link the pages\n");
            return false;
        }
        unsyncedFiles << path;
    }
    const QString merged = pages + QStringLiteral("/page000.pdf");
    const QString unsyncedMerged = unsyncedPages + QStringLiteral("/page000.pdf");
    const QString reference = pages + QStringLiteral("/reference.pdf");
    std::vector<std::function<bench::Sample()>> sides{
        [&] {
            QFile::remove(merged);
            return bench::runProcess(driver(), QStringList{QStringLiteral("merge")} + files);
        },
        [&] {
            bench::Sample sample = runPreloaded(QByteArrayLiteral(BENCH_NOSYNC_LIBRARY), driver(),
                                                QStringList{QStringLiteral("merge")} + unsyncedFiles);
            // Removed at once, so that the kernel drops its unwritten data instead of writing them back
            // while the next side runs.
            sample.ok = sample.ok && QFile::remove(unsyncedMerged);
            return sample;
        }};
    const bool haveImg2pdf = !QStandardPaths::findExecutable(QStringLiteral("img2pdf")).isEmpty();
    if (haveImg2pdf) {
        const QStringList arguments =
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("out=$1; shift; img2pdf -o \"$out\" \"$@\" && exec sync --data \"$out\""),
                QStringLiteral("sh"), reference}
            << files;
        sides.push_back([&, arguments] {
            QFile::remove(reference);
            return bench::runProcess(QStringLiteral("sh"), arguments);
        });
    }
    const std::vector<bench::Figures> figures = bench::interleave(kRounds, sides);
    if (!figures[0].ok || !QFileInfo::exists(merged)) {
        std::printf("  the merge did not write its document\n");
        return false;
    }
    const qint64 ourSize = QFileInfo(merged).size();
    std::printf("  input %.1f MB of JPEG\n", inputBytes / 1e6);
    bench::printFigures("MergePDFThread (worker_driver)", figures[0]);
    if (figures[1].ok) {
        bench::printFigures("MergePDFThread, its sync a no-op", figures[1]);
        std::printf("  the sync: %.1f ms of the merge's median (%.0f %%), held to no target\n",
                    figures[0].medianMs - figures[1].medianMs,
                    100.0 * (figures[0].medianMs - figures[1].medianMs) / figures[0].medianMs);
    } else {
        std::printf("  the merge with its sync a no-op did not write its document\n");
    }
    if (!haveImg2pdf) {
        std::printf("  img2pdf not installed: no ratio\n");
        return true;
    }
    if (!figures[2].ok) {
        std::printf("  img2pdf and its sync failed\n");
        return false;
    }
    bench::printFigures("img2pdf, then sync --data", figures[2]);
    const qint64 referenceSize = QFileInfo(reference).size();
    bench::printRatio("MergePDFThread / img2pdf + sync", figures[0], figures[2], 0.8);
    std::printf("  peak memory MergePDFThread / img2pdf: %.2f\n",
                double(figures[0].peakKb) / double(figures[2].peakKb));
    const double sizeDifference = 100.0 * double(ourSize - referenceSize) / double(referenceSize);
    std::printf("  size %lld against %lld bytes: %+.2f %% (target within 1 %%) %s\n",
                static_cast<long long>(ourSize), static_cast<long long>(referenceSize), sizeDifference,
                qAbs(sizeDifference) <= 1.0 ? "met" : "NOT MET");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    oneProcessor();
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const QString photos = folder.path() + QStringLiteral("/photos");
    QDir().mkpath(photos);
    bool ok = thumbnails(photos);
    for (const int pageCount : kMergeSizes) {
        ok = pdfMerge(folder.path(), pageCount) && ok;
    }
    return ok ? 0 : 1;
}
