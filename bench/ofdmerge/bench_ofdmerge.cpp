// Times the OFD merge against the PDF merge of the same 100 A4 pages of 300 dpi JPEG, compares the
// sizes of the two documents, and measures the OFD merge's peak memory for 200 pages against 20 in
// processes of their own. Prints the figures, the ratios and their targets.

#include "thread/mergeofdthread.h"
#include "thread/mergepdfthread.h"

#include "common/benchrun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Number of rounds handed to bench::interleave; each round runs the PDF merge and then the OFD
// merge once.
constexpr int kRuns = 5;
constexpr int kTimedPages = 100;
constexpr int kLongDocument = 200;
constexpr int kShortDocument = 20;
// Only this many JPEGs are encoded, and page i reuses source i % 5, so page 7 is the same bytes as
// source2.
constexpr int kDistinctPages = 5;
// The first argument that makes main act as the child process, running peakRun instead of the
// benchmarks.
const char* const kPeakMode = "--peak";

// A photograph-like picture: smooth shading with fine grain.
QImage photo(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(24u));
            // Each channel is a gradient plus grain from 0 to 23, masked into a byte. For example,
            // red at x = 400 of 800 is 127 plus the grain, and 254 + 23 = 277 wraps to 21.
            line[x] = qRgb((x * 255 / width + grain) & 0xff, (y * 255 / height + grain) & 0xff,
                           ((x + y) * 128 / (width + height) + 64 + grain) & 0xff);
        }
    }
    return image;
}

// A colour A4 page at 300 dpi: lines of text and a photograph on paper.
QImage documentPage(quint32 seed)
{
    // 2480 x 3508 pixels is A4 (210 x 297 mm) at 300 dpi.
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(QColor(250, 250, 246));
    QRandomGenerator random(seed);
    QPainter painter(&page);
    // Text rows every 70 px. Each row is filled with bars 60 to 319 px long with 30 px gaps,
    // ending at x = 2250.
    for (int y = 300; y < 3200; y += 70) {
        for (int x = 220; x < 2250;) {
            const int length = 60 + int(random.bounded(260u));
            // Clips the last bar of a row: at x = 2200 with length 200, the bar is only 50 px
            // wide.
            painter.fillRect(QRect(x, y, std::min(length, 2250 - x), 34), QColor(35, 35, 40));
            x += length + 30;
        }
    }
    painter.drawImage(QPoint(1300, 700), photo(800, 600, seed));
    painter.end();
    // 300 dpi is 300 / 0.0254, about 11811 dots per metre, so the page carries its resolution with
    // it.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    return page;
}

// A few distinct pages linked under count names, so both merges read the same bytes.
QStringList makePages(const QString& folder, int count)
{
    QStringList originals;
    for (int i = 0; i < kDistinctPages; ++i) {
        const QString path = folder + QStringLiteral("/source%1.jpg").arg(i);
        // Quality 85. Any failed save gives an empty list, which both callers treat as failure.
        if (!documentPage(11 + i).save(path, "jpg", 85)) {
            return {};
        }
        originals << path;
    }
    QStringList files;
    for (int i = 0; i < count; ++i) {
        // Three-digit names such as page007.jpg. peakRun rebuilds the same names, and the merged
        // document is looked for as page000, so this format must stay in step.
        const QString path = folder + QStringLiteral("/page%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        // A link first, and a copy if linking fails; either way every merge reads identical bytes.
        if (!QFile::link(originals.at(i % kDistinctPages), path) &&
            !QFile::copy(originals.at(i % kDistinctPages), path)) {
            return {};
        }
        files << path;
    }
    return files;
}

// Worker is MergePDFThread or MergeOFDThread; Signal is the member pointer of that worker's
// completion signal.
template <typename Worker, typename Signal>
bench::Sample timeMerge(const QStringList& files, const QString& output, Signal over)
{
    // Removes the last round's document, so the existence check below proves that this round wrote
    // it.
    QFile::remove(output);
    Worker worker(nullptr);
    QList<QByteArray> paths;
    for (const QString& file : files) {
        paths << QFile::encodeName(file);
    }
    worker.setFileList(paths);
    bool ended = false;
    QObject::connect(&worker, over, [&] { ended = true; });
    // The sample succeeds only if the completion signal fired before startMerge returned, so a
    // merge that finished later would count as failed.
    bench::Sample sample = bench::runHere([&] {
        worker.startMerge();
        return ended;
    });
    // A merge that signals completion but leaves no file is also a failed sample.
    sample.ok = sample.ok && QFileInfo::exists(output);
    return sample;
}

// The largest resident size of this process so far, in kilobytes.
long peakResidentKb()
{
    // Linux only. VmHWM is the peak resident set size; -1 means it could not be read.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // A line "VmHWM:   123456 kB" becomes "123456 kB" after the label is cut and trimmed,
            // and its first word gives 123456.
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// The child's side: merges the first count files of folder into OFD and prints its peak.
int peakRun(const QString& folder, int count)
{
    QList<QByteArray> files;
    for (int i = 0; i < count; ++i) {
        files << QFile::encodeName(folder + QStringLiteral("/page%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    }
    MergeOFDThread worker(nullptr);
    worker.setFileList(files);
    bool ended = false;
    QObject::connect(&worker, &MergeOFDThread::signalOFDOver, [&] { ended = true; });
    worker.startMerge();
    // Exit code 1 without printing, which peakOfMerge reports as -1.
    if (!ended) {
        return 1;
    }
    // The number is the only thing on stdout, because the parent parses the whole output as one
    // long.
    std::printf("%ld\n", peakResidentKb());
    return 0;
}

// The parent's side: the peak of a child process that merges count pages, in kilobytes.
long peakOfMerge(const QString& folder, int count)
{
    // The short and long runs share this folder, so the earlier document is removed before the
    // next child writes its own.
    QDir(folder).remove(QStringLiteral("page000.ofd"));
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Each count gets a fresh process, because a high-water mark never drops and would otherwise
    // carry the 20-page peak into the 200-page one.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kPeakMode), folder, QString::number(count)});
    // -1 waits with no timeout. A crash or a nonzero exit gives -1.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        return -1;
    }
    // Unparsable output becomes 0, which peakMemory rejects along with -1.
    return child.readAllStandardOutput().trimmed().toLong();
}

bool timeAndSize(const QString& folder)
{
    std::printf("OFD merge against PDF merge: %d A4 pages of 300 dpi as JPEG\n", kTimedPages);
    const QStringList files = makePages(folder, kTimedPages);
    if (files.isEmpty()) {
        std::printf("  could not write the pages\n");
        return false;
    }
    const QString pdf = folder + QStringLiteral("/page000.pdf");
    const QString ofd = folder + QStringLiteral("/page000.ofd");
    // Both in this process, interleaved.
    const std::vector<bench::Figures> figures = bench::interleave(
        kRuns, {[&] { return timeMerge<MergePDFThread>(files, pdf, &MergePDFThread::signalOver); },
                [&] { return timeMerge<MergeOFDThread>(files, ofd, &MergeOFDThread::signalOFDOver); }});
    // figures follow the order of the lambdas: index 0 is PDF and index 1 is OFD.
    if (!figures[0].ok || !figures[1].ok) {
        std::printf("  a merge did not write its document\n");
        return false;
    }
    const qint64 pdfSize = QFileInfo(pdf).size();
    const qint64 ofdSize = QFileInfo(ofd).size();
    // For example, a PDF of 1,000,000 bytes and an OFD of 1,008,000 bytes give +0.80 %, which
    // meets the 1 % target.
    const double sizeDifference = 100.0 * double(ofdSize - pdfSize) / double(pdfSize);
    std::printf("  documents: PDF %lld bytes, OFD %lld bytes\n", static_cast<long long>(pdfSize),
                static_cast<long long>(ofdSize));
    bench::printFigures("MergePDFThread", figures[0]);
    bench::printFigures("MergeOFDThread", figures[1]);
    // OFD time over PDF time, with 1.2 as the limit.
    bench::printRatio("OFD / PDF", figures[1], figures[0], 1.2);
    std::printf("  size difference OFD against PDF: %+.2f %% (target within 1 %%) %s\n", sizeDifference,
                qAbs(sizeDifference) <= 1.0 ? "met" : "NOT MET");
    return true;
}

bool peakMemory(const QString& folder)
{
    std::printf("OFD merge peak memory: %d pages against %d, one process each\n", kLongDocument,
                kShortDocument);
    // Writes 200 pages; the 20-page child merges only the first 20 of them.
    if (makePages(folder, kLongDocument).isEmpty()) {
        std::printf("  could not write the pages\n");
        return false;
    }
    const long shortPeak = peakOfMerge(folder, kShortDocument);
    const long longPeak = peakOfMerge(folder, kLongDocument);
    if (shortPeak <= 0 || longPeak <= 0) {
        std::printf("  a merge process failed\n");
        return false;
    }
    // For example, 120000 kB against 90000 kB gives 1.33, within the 1.5 target.
    const double ratio = double(longPeak) / double(shortPeak);
    std::printf("  %3d pages: peak %ld kB\n", kShortDocument, shortPeak);
    std::printf("  %3d pages: peak %ld kB\n", kLongDocument, longPeak);
    std::printf("  peak ratio %d / %d pages: %.2f (target at most 1.5) %s\n", kLongDocument, kShortDocument,
                ratio, ratio <= 1.5 ? "met" : "NOT MET");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The workers' own diagnostics would drown the figures.
    qSetMessagePattern(QString());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QStringList arguments = app.arguments();
    // Exactly three arguments after the program name, starting with --peak, mark the child
    // launched by peakOfMerge.
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(kPeakMode)) {
        return peakRun(arguments.at(2), arguments.at(3).toInt());
    }
    // The temporary folder and every page in it are removed when main returns.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const QString timed = folder.path() + QStringLiteral("/timed");
    const QString peak = folder.path() + QStringLiteral("/peak");
    QDir().mkpath(timed);
    QDir().mkpath(peak);
    // The && skips the memory test if the timing test fails.
    const bool ok = timeAndSize(timed) && peakMemory(peak);
    return ok ? 0 : 1;
}
