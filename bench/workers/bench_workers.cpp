// Times the thumbnail worker against vipsthumbnail and the PDF merge against
// img2pdf on the same generated files, one processor each, and prints the
// ratios with their targets.

#include "thread/mergepdfthread.h"
#include "thread/picthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 3;
constexpr int kThumbnailFiles = 200;
constexpr int kMergeFiles = 100;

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

double best(const std::function<double()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        times.push_back(run());
    }
    return *std::min_element(times.begin(), times.end());
}

// Milliseconds of one run of an outside tool; negative when it failed.
double runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

bool thumbnails(const QString& folder)
{
    std::printf("thumbnails: %d JPEGs of 4000 x 3000 into 200 x 200, one processor each\n", kThumbnailFiles);
    const QStringList files = makeFiles(
        folder, QStringLiteral("photo"), kThumbnailFiles, 4, [](int i) { return photo(4000, 3000, 7 + i); },
        90);
    if (files.isEmpty()) {
        std::printf("  could not write the pictures\n");
        return false;
    }

    bool allRight = true;
    const double ours = best([&] {
        PicThread worker;
        QSemaphore done;
        QObject::connect(
            &worker, &PicThread::SignalSetPic, &worker,
            [&](const QImage& image, int) {
                if (image.size() != QSize(200, 150)) {
                    allRight = false;
                }
                done.release();
            },
            Qt::DirectConnection);
        worker.start();
        QElapsedTimer timer;
        timer.start();
        worker.SlotAddPic(files, 0, files.size(), files.size());
        done.acquire(files.size());
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        worker.stop();
        return ms;
    });
    if (!allRight) {
        std::printf("  PicThread gave thumbnails of the wrong size\n");
        return false;
    }
    std::printf("  PicThread      %8.0f ms (%.1f ms a file)\n", ours, ours / files.size());

    if (QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail")).isEmpty()) {
        std::printf("  vipsthumbnail not installed (package libvips-tools): no ratio\n");
        return true;
    }
    QTemporaryDir out;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
    const QStringList arguments = QStringList{QStringLiteral("--size"), QStringLiteral("200x200"),
                                              QStringLiteral("-o"), out.path() + QStringLiteral("/%s.jpg")}
                                  << files;
    const double vips =
        best([&] { return runTool(QStringLiteral("vipsthumbnail"), arguments, environment); });
    if (vips <= 0) {
        std::printf("  vipsthumbnail failed\n");
        return false;
    }
    const double ratio = ours / vips;
    std::printf("  vipsthumbnail  %8.0f ms\n", vips);
    std::printf("  ratio PicThread / vipsthumbnail: %.2f (target at most 1.5) %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT MET");
    return true;
}

bool pdfMerge(const QString& folder)
{
    std::printf("PDF merge: %d A4 pages of 300 dpi as JPEG into one document\n", kMergeFiles);
    const QStringList files = makeFiles(
        folder, QStringLiteral("page"), kMergeFiles, 5, [](int i) { return documentPage(11 + i); }, 85);
    if (files.isEmpty()) {
        std::printf("  could not write the pages\n");
        return false;
    }
    const QString merged = folder + QStringLiteral("/page000.pdf");
    bool allRight = true;
    const double ours = best([&] {
        QFile::remove(merged);
        MergePDFThread worker(nullptr);
        worker.setFileList(files);
        bool over = false;
        QObject::connect(&worker, &MergePDFThread::signalOver, [&] { over = true; });
        QElapsedTimer timer;
        timer.start();
        worker.startMerge();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        allRight = allRight && over && QFileInfo::exists(merged);
        return ms;
    });
    if (!allRight) {
        std::printf("  the merge did not write its document\n");
        return false;
    }
    const qint64 ourSize = QFileInfo(merged).size();
    std::printf("  MergePDFThread %8.0f ms, %lld bytes\n", ours, static_cast<long long>(ourSize));

    if (QStandardPaths::findExecutable(QStringLiteral("img2pdf")).isEmpty()) {
        std::printf("  img2pdf not installed: no ratio\n");
        return true;
    }
    const QString reference = folder + QStringLiteral("/reference.pdf");
    const QStringList arguments = QStringList(files) << QStringLiteral("-o") << reference;
    const double img2pdf = best([&] {
        QFile::remove(reference);
        return runTool(QStringLiteral("img2pdf"), arguments, QProcessEnvironment::systemEnvironment());
    });
    if (img2pdf <= 0) {
        std::printf("  img2pdf failed\n");
        return false;
    }
    const qint64 referenceSize = QFileInfo(reference).size();
    const double ratio = ours / img2pdf;
    const double sizeDifference = 100.0 * double(ourSize - referenceSize) / double(referenceSize);
    std::printf("  img2pdf        %8.0f ms, %lld bytes\n", img2pdf, static_cast<long long>(referenceSize));
    std::printf("  time ratio MergePDFThread / img2pdf: %.2f (target at most 1.0) %s\n", ratio,
                ratio <= 1.0 ? "met" : "NOT MET");
    std::printf("  size difference: %+.2f %% (target within 1 %%) %s\n", sizeDifference,
                qAbs(sizeDifference) <= 1.0 ? "met" : "NOT MET");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The worker's own diagnostics would drown the figures.
    qSetMessagePattern(QString());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const QString photos = folder.path() + QStringLiteral("/photos");
    const QString pages = folder.path() + QStringLiteral("/pages");
    QDir().mkpath(photos);
    QDir().mkpath(pages);
    const bool ok = thumbnails(photos) && pdfMerge(pages);
    return ok ? 0 : 1;
}
