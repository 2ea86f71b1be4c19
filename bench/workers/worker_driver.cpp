// One document worker's job as a process of its own, so that bench_workers
// can time it the way it times the outside tools: start to end, peak memory
// included.
//
//   worker_driver merge FILE...       the PDF merge of the files, beside the first
//   worker_driver thumbnails FILE...  a 200 x 200 thumbnail of every file
//
// Exit code 0 when the job did all of its work.

#include "thread/mergepdfthread.h"
#include "thread/picthread.h"

#include <QCoreApplication>
#include <QImage>
#include <QSemaphore>

#include <cstdio>

namespace {

bool merge(const QList<QByteArray>& files)
{
    MergePDFThread worker(nullptr);
    worker.setFileList(files);
    bool over = false;
    QObject::connect(&worker, &MergePDFThread::signalOver, [&over] { over = true; });
    worker.startMerge();
    return over;
}

bool thumbnails(const QList<QByteArray>& files)
{
    PicThread worker;
    QSemaphore done;
    bool allRight = true;
    QObject::connect(
        &worker, &PicThread::SignalSetPic, &worker,
        [&](const QImage& image, int) {
            allRight = allRight && !image.isNull() && qMax(image.width(), image.height()) == 200;
            done.release();
        },
        Qt::DirectConnection);
    worker.start();
    worker.SlotAddPic(files, 0, files.size(), files.size());
    done.acquire(files.size());
    worker.stop();
    return allRight;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The workers' diagnostics are not part of the work the outside tools do.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: worker_driver merge|thumbnails FILE...\n");
        return 2;
    }
    // The names as given, byte for byte.
    QList<QByteArray> files;
    for (int i = 2; i < argc; ++i) {
        files << QByteArray(argv[i]);
    }
    if (args.at(1) == QLatin1String("merge")) {
        return merge(files) ? 0 : 1;
    }
    if (args.at(1) == QLatin1String("thumbnails")) {
        return thumbnails(files) ? 0 : 1;
    }
    std::fprintf(stderr, "worker_driver: unknown job %s\n", argv[1]);
    return 2;
}
