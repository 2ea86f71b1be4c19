#include "picthread.h"

#include "PDF/pdfutils.h"

#include <QDebug>
#include <QImageReader>
#include <QMutexLocker>

#include <cmath>

namespace {
constexpr int kThumbnailSide = 200;
constexpr int kPdfDpi = 72;
} // namespace

PicThread::PicThread(QObject* parent) : QThread(parent) {}

PicThread::~PicThread()
{
    stop();
}

void PicThread::stop()
{
    requestInterruption();
    {
        // Waking under the lock: the loop is then either before its test of
        // the request (and sees it) or asleep (and is woken), never in between.
        QMutexLocker locker(&m_mutex);
        m_condition.wakeAll();
    }
    wait();
}

QSize PicThread::thumbnailSize(const QSize& pictureSize)
{
    // An unknown size reads as -1 x -1, a ratio of 1, and so asks for the whole box.
    const double ratio = double(pictureSize.width()) / double(pictureSize.height());
    QSize size;
    if (ratio > 1) {
        size = QSize(kThumbnailSide, int(std::trunc(kThumbnailSide / ratio)));
    } else {
        size = QSize(int(std::trunc(kThumbnailSide * ratio)), kThumbnailSide);
    }
    // A very long strip would round to zero rows and read as nothing at all.
    return size.expandedTo(QSize(1, 1));
}

QImage PicThread::renderThumbnail(const QString& path, bool* hasResult)
{
    *hasResult = true;
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseSensitive)) {
        PdfUtils pdf(path);
        if (pdf.getNumPages() <= 0) {
            *hasResult = false;
            return QImage();
        }
        return pdf.getPdfImage(0, kPdfDpi, kPdfDpi)
            .scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QImageReader reader(path);
    // Decoding straight at the thumbnail size lets the JPEG reader skip most of the work.
    reader.setScaledSize(thumbnailSize(reader.size()));
    return reader.read();
}

bool PicThread::hasPendingWork() const
{
    return mstart < mend && !mpathList.isEmpty();
}

void PicThread::SlotAddPic(QList<QString> pathList, int start, int end, int sum)
{
    m_waitingRequests.ref();
    QMutexLocker locker(&m_mutex);
    m_waitingRequests.deref();
    mstart = start;
    mend = qMin(sum, end);
    mpathList = pathList;
    m_condition.wakeAll();
}

void PicThread::run()
{
    while (!isInterruptionRequested()) {
        QMutexLocker locker(&m_mutex);
        while ((!hasPendingWork() || m_waitingRequests.loadAcquire() > 0) && !isInterruptionRequested()) {
            m_condition.wait(&m_mutex);
        }
        if (isInterruptionRequested()) {
            return;
        }
        // The lock stays held for the whole thumbnail, so a new request never
        // separates a thumbnail from its row index.
        const int num = mstart;
        const QString path = mpathList.first();
        bool hasResult = false;
        const QImage image = renderThumbnail(path, &hasResult);
        if (hasResult) {
            emit SignalSetPic(image, num);
            emit SignalSetPicOfFile(image, num, path);
        }
        mpathList.removeFirst();
        ++mstart;
    }
}
