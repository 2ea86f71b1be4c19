// The file list page on a folder of JPEG scans, as a user opens it with the
// Files tab: the time to the first screen of rows painted against
// QDir::entryInfoList of the same folder, the page's peak memory for 5,000
// files against 500, and the time to the thumbnails of the first screen
// (compared with vipsthumbnail as whole processes by bench_workers). Each
// measurement of the page runs in a process of its own, so that memory and
// caches of one do not count for another; the page and the listing it is
// compared with are timed in that one process, the listing just before the
// page.

#include "helper/globalhelper.h"
#include "windows/zvr/filelistform_zvr.h"

#include <QStandardItemModel>

#include <lapplication.h>
#include <llistview.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLargeFolder = 5000;
constexpr int kSmallFolder = 500;
constexpr int kDistinctScans = 8;
constexpr int kRuns = 3;

// An A4 page scanned at 150 dpi: lines of text and a photograph on paper.
QImage scanPage(quint32 seed)
{
    QImage page(1240, 1754, QImage::Format_RGB32);
    page.fill(QColor(248, 247, 242));
    QRandomGenerator random(seed);
    QPainter painter(&page);
    for (int y = 150; y < 1600; y += 36) {
        for (int x = 110; x < 1130;) {
            const int length = 30 + int(random.bounded(130u));
            painter.fillRect(QRect(x, y, std::min(length, 1130 - x), 17), QColor(40, 40, 45));
            x += length + 15;
        }
    }
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const int grain = int(random.bounded(24u));
            page.setPixel(650 + x, 350 + y,
                          qRgb((x * 255 / 400 + grain) & 0xff, (y * 255 / 300 + grain) & 0xff, 128));
        }
    }
    painter.end();
    return page;
}

// count scans named by the time of the scan (and the few distinct files they share).
bool makeFolder(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList originals;
    for (int i = 0; i < kDistinctScans; ++i) {
        const QString path = folder + QStringLiteral("/source%1.jpg").arg(i);
        if (!scanPage(5 + i).save(path, "jpg", 85)) {
            return false;
        }
        originals << path;
    }
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/2026121509%1.jpg").arg(i, 7, 10, QLatin1Char('0'));
        // Hard links: the page leaves symbolic links out, as a scan folder holds none.
        const QByteArray source = QFile::encodeName(originals.at(i % kDistinctScans));
        if (::link(source.constData(), QFile::encodeName(path).constData()) != 0 &&
            !QFile::copy(originals.at(i % kDistinctScans), path)) {
            return false;
        }
    }
    return true;
}

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

bool hasThumbnail(const QModelIndex& index)
{
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    const QList<QSize> sizes = icon.availableSizes();
    return std::any_of(sizes.cbegin(), sizes.cend(),
                       [](const QSize& s) { return s.width() == 200 || s.height() == 200; }) &&
           !sizes.contains(QSize(200, 200));
}

// One run of the page in this process: prints "first-screen-ms listing-ms thumbnails-ms peak-KiB files...".
int runPage(const QString& folder)
{
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), folder);
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("iconList"), QStringLiteral("0"));

    // The listing the page is measured against, with the folder's entries in the cache as for the page.
    QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    std::vector<double> listings;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QFileInfoList infos =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        listings.push_back(ms(timer));
        if (infos.size() < 2) {
            return 1;
        }
    }
    const double listing = *std::min_element(listings.begin(), listings.end());

    FileListForm_ZVR page;
    page.resize(1080, 660);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page)) {
        return 1;
    }
    QTest::qWait(50);

    bool rowsBuilt = false;
    bool painted = false;
    QObject::connect(&page, &FileListForm_ZVR::signalRowsRebuilt, [&](int rows) { rowsBuilt = rows > 0; });
    struct PaintWatch : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                onPaint();
            }
            return false;
        }
    } watch;
    QElapsedTimer timer;
    double firstScreen = 0;
    watch.onPaint = [&] {
        if (rowsBuilt && !painted) {
            painted = true;
            firstScreen = ms(timer);
        }
    };
    page.fileListView->viewport()->installEventFilter(&watch);

    QList<QByteArray> firstRequest;
    QElapsedTimer thumbnailTimer;
    QObject::connect(&page, &FileListForm_ZVR::SignalPic, [&](QList<QByteArray> paths, int, int, int) {
        if (firstRequest.isEmpty()) {
            firstRequest = paths;
            thumbnailTimer.start();
        }
    });

    // What the Files tab does: thumbnails on, then the stored display mode applied.
    timer.start();
    page.setPicThreadState(true);
    page.slotViewChange();
    if (!QTest::qWaitFor([&] { return painted; }, 60000)) {
        return 1;
    }
    const int shown = int(firstRequest.size());
    auto allThumbnails = [&] {
        for (int row = 0; row < shown; ++row) {
            if (!hasThumbnail(page.picViewProxyModel->index(row, 0))) {
                return false;
            }
        }
        return shown > 0;
    };
    if (!QTest::qWaitFor(allThumbnails, 60000)) {
        return 1;
    }
    const double thumbnails = ms(thumbnailTimer);
    QTest::qWait(100);
    std::printf("%.2f %.2f %.2f %ld", firstScreen, listing, thumbnails, peakKiB());
    for (const QByteArray& path : firstRequest) {
        std::printf(" %s", path.constData());
    }
    std::printf("\n");
    return 0;
}

struct PageRun
{
    double firstScreen = -1;
    double listing = -1;
    double thumbnails = -1;
    long peak = -1;
    QStringList shown;
};

PageRun measurePage(const QString& program, const QString& folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    child.setProcessEnvironment(environment);
    child.start(program, {QStringLiteral("--page"), folder});
    PageRun run;
    if (!child.waitForFinished(180000) || child.exitCode() != 0) {
        return run;
    }
    const QStringList fields =
        QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (fields.size() < 5) {
        return run;
    }
    run.firstScreen = fields.at(0).toDouble();
    run.listing = fields.at(1).toDouble();
    run.thumbnails = fields.at(2).toDouble();
    run.peak = fields.at(3).toLong();
    run.shown = fields.mid(4);
    return run;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--page") == 0) {
        LApplication app(argc, argv);
        return runPage(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // The page reads and writes its settings under HOME; the bench keeps its own.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));

    const QString large = home.path() + QStringLiteral("/large");
    const QString small = home.path() + QStringLiteral("/small");
    std::printf("file list page: folders of %d and %d JPEG scans (A4, 150 dpi)\n", kLargeFolder,
                kSmallFolder);
    if (!makeFolder(large, kLargeFolder) || !makeFolder(small, kSmallFolder)) {
        std::printf("  could not write the scans\n");
        return 1;
    }
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<PageRun> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(measurePage(program, large));
        if (runs.back().firstScreen < 0) {
            std::printf("  the page did not show the folder\n");
            return 1;
        }
    }
    const PageRun best = *std::min_element(runs.begin(), runs.end(), [](const PageRun& a, const PageRun& b) {
        return a.firstScreen / a.listing < b.firstScreen / b.listing;
    });
    std::vector<double> ratios;
    for (const PageRun& run : runs) {
        ratios.push_back(run.firstScreen / run.listing);
    }
    std::sort(ratios.begin(), ratios.end());
    const double screenRatio = ratios.front();
    const double medianRatio = ratios[ratios.size() / 2];
    std::printf("  first screen of rows painted %8.1f ms\n", best.firstScreen);
    std::printf("  QDir::entryInfoList          %8.1f ms\n", best.listing);
    std::printf("  ratio first screen / listing: %.2f by min, %.2f by median (target at most 3) %s\n",
                screenRatio, medianRatio, verdict(screenRatio <= 3 && medianRatio <= 3));

    const PageRun smallRun = measurePage(program, small);
    if (smallRun.peak <= 0 || best.peak <= 0) {
        std::printf("  no peak memory measured\n");
        return 1;
    }
    long largePeak = best.peak;
    for (const PageRun& run : runs) {
        largePeak = std::max(largePeak, run.peak);
    }
    const double memoryRatio = double(largePeak) / double(smallRun.peak);
    std::printf("  peak memory, %d files         %8ld KiB\n", kLargeFolder, largePeak);
    std::printf("  peak memory, %d files          %8ld KiB\n", kSmallFolder, smallRun.peak);
    std::printf("  ratio: %.2f (target at most 1.5) %s\n", memoryRatio, verdict(memoryRatio <= 1.5));

    double ours = best.thumbnails;
    for (const PageRun& run : runs) {
        ours = std::min(ours, run.thumbnails);
    }
    // The page's thumbnail time is taken inside its process; vipsthumbnail's only as a whole process.
    // The two are compared as whole processes by bench_workers, on the worker the page uses.
    std::printf(
        "  thumbnails of the first screen (%d files) %8.1f ms (against vipsthumbnail: bench_workers)\n",
        int(best.shown.size()), ours);
    return screenRatio <= 3 && medianRatio <= 3 && memoryRatio <= 1.5 ? 0 : 1;
}
