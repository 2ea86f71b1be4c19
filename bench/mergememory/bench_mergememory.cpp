// The resident memory of a PDF merge: before it, its peak, once its thread has ended and a few seconds
// later, for 60 JPEG pages of about 15 MB and 200 A4 pages of about 2.5 MB. Each merge runs in a process
// of its own, on a thread as the program runs it. The pages are made by vips: a few distinct pictures,
// linked under every page's name.

#include "thread/mergepdfthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

const char* const kRunMode = "--run";
constexpr int kDistinctPages = 3;
constexpr int kSettleSeconds = 5;

struct Case
{
    const char* name;
    int pages;
    int width;
    int height;
    int sigma;
    int quality;
};

// Colour noise, which compresses little: pages of about 15 MB, and A4 pages at 300 dpi of about 2.5 MB.
const Case kCases[] = {{"60 JPEGs of 15 MB", 60, 4600, 5800, 30, 87},
                       {"200 A4 pages of 2.5 MB", 200, 2480, 3508, 20, 80}};

bool vips(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("vips"), arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// One band of noise, and the same flipped both ways as the other two bands.
bool makePicture(const QString& folder, const Case& job, int seed, const QString& target)
{
    const auto part = [&](const char* name) {
        return folder + QStringLiteral("/%1.v").arg(QLatin1String(name));
    };
    const bool made =
        vips({QStringLiteral("gaussnoise"), part("noise"), QString::number(job.width),
              QString::number(job.height), QStringLiteral("--sigma"), QString::number(job.sigma + seed),
              QStringLiteral("--mean"), QStringLiteral("128")}) &&
        vips({QStringLiteral("cast"), part("noise"), part("red"), QStringLiteral("uchar")}) &&
        vips({QStringLiteral("flip"), part("red"), part("green"), QStringLiteral("horizontal")}) &&
        vips({QStringLiteral("flip"), part("red"), part("blue"), QStringLiteral("vertical")}) &&
        vips({QStringLiteral("bandjoin"), QStringList{part("red"), part("green"), part("blue")}.join(' '),
              part("colour")}) &&
        vips({QStringLiteral("copy"), part("colour"), target + QStringLiteral("[Q=%1]").arg(job.quality)});
    for (const char* name : {"noise", "red", "green", "blue", "colour"}) {
        QFile::remove(part(name));
    }
    return made;
}

QString pagePath(const QString& folder, int index)
{
    return folder + QStringLiteral("/page%1.jpg").arg(index, 3, 10, QLatin1Char('0'));
}

bool makePages(const QString& folder, const Case& job)
{
    QStringList originals;
    for (int i = 0; i < kDistinctPages; ++i) {
        originals << folder + QStringLiteral("/source%1.jpg").arg(i);
        if (!makePicture(folder, job, i, originals.last())) {
            return false;
        }
    }
    for (int i = 0; i < job.pages; ++i) {
        if (!QFile::link(originals.at(i % kDistinctPages), pagePath(folder, i))) {
            return false;
        }
    }
    return true;
}

// A field of a /proc/self file in kilobytes: Rss of smaps_rollup, counted from the page tables, is exact
// at once; VmHWM of status is the peak since the last reset.
long procKb(const char* file, const char* field)
{
    QFile status(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

long residentKb()
{
    return procKb("smaps_rollup", "Rss:");
}

// Starts the peak over from the resident size now.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5");
    }
}

// The child's side: merges the pages of folder into a PDF on a thread and prints its four figures.
int run(const QString& folder, int pages)
{
    QList<QByteArray> files;
    for (int i = 0; i < pages; ++i) {
        files << QFile::encodeName(pagePath(folder, i));
    }
    const long before = residentKb();
    resetPeak();
    auto* worker = new MergePDFThread(nullptr);
    auto* thread = new QThread();
    worker->moveToThread(thread);
    worker->setFileList(files);
    QEventLoop loop;
    bool written = false;
    QObject::connect(thread, &QThread::started, worker, &MergePDFThread::startMerge);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    // From the end the worker sends to its thread's end: what the window waits for when it ends the job.
    QElapsedTimer sinceEnd;
    QObject::connect(worker, &MergePDFThread::signalOver, &loop, [&] {
        written = true;
        sinceEnd.start();
        loop.quit();
    });
    QObject::connect(worker, &MergePDFThread::signalHaveErrorPic, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->quit();
    thread->wait();
    const qint64 endingMs = sinceEnd.elapsed();
    delete thread;
    const long peak = procKb("status", "VmHWM:");
    const long ended = residentKb();
    QThread::sleep(kSettleSeconds);
    const long later = residentKb();
    if (!written) {
        return 1;
    }
    std::printf("%ld %ld %ld %ld %lld\n", before, peak, ended, later, static_cast<long long>(endingMs));
    return 0;
}

bool measure(const Case& job)
{
    QTemporaryDir folder;
    if (!folder.isValid() || !makePages(folder.path(), job)) {
        std::printf("%s: could not make the pages (vips)\n", job.name);
        return false;
    }
    const qint64 pageBytes = QFileInfo(folder.filePath(QStringLiteral("source0.jpg"))).size();
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kRunMode), folder.path(), QString::number(job.pages)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("%s: the merge failed\n", job.name);
        return false;
    }
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    const qint64 documentBytes = QFileInfo(folder.filePath(QStringLiteral("page000.pdf"))).size();
    std::printf("%s (pages of %.1f MB, document %.0f MB)\n", job.name, double(pageBytes) / 1e6,
                double(documentBytes) / 1e6);
    std::printf("  resident before %ld MB, peak %ld MB, after the merge %ld MB, %d s later %ld MB\n",
                kb.value(0).toLong() / 1024, kb.value(1).toLong() / 1024, kb.value(2).toLong() / 1024,
                kSettleSeconds, kb.value(3).toLong() / 1024);
    std::printf("  the merge's thread ended %lld ms after the document was written\n",
                kb.value(4).toLongLong());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String(kRunMode)) {
        return run(arguments.at(2), arguments.at(3).toInt());
    }
    bool ok = true;
    for (const Case& job : kCases) {
        ok = measure(job) && ok;
    }
    return ok ? 0 : 1;
}
