#include "picthread.h"

#include "thread/thumbnailrenderer.h"

#include <QMutexLocker>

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

bool PicThread::hasPendingWork() const
{
    return mstart < mend && !mpathList.isEmpty();
}

void PicThread::SlotAddPic(QList<QByteArray> pathList, int start, int end, int sum)
{
    QMutexLocker locker(&m_mutex);
    mstart = start;
    mend = qMin(sum, end);
    mpathList = pathList;
    m_condition.wakeAll();
}

void PicThread::run()
{
    ThumbnailRenderer renderer;
    while (!isInterruptionRequested()) {
        int num = 0;
        QByteArray path;
        {
            QMutexLocker locker(&m_mutex);
            while (!hasPendingWork() && !isInterruptionRequested()) {
                m_condition.wait(&m_mutex);
            }
            if (isInterruptionRequested()) {
                return;
            }
            // The thumbnail is taken out of the request with its row index, so
            // a request that replaces the rest meanwhile cannot separate them.
            num = mstart;
            path = mpathList.takeFirst();
            ++mstart;
        }
        // An empty path holds the place of a row that needs no thumbnail.
        bool hasResult = false;
        const QImage image = path.isEmpty() ? QImage() : renderer.render(path, &hasResult);
        if (hasResult) {
            emit SignalSetPic(image, num);
            emit SignalSetPicOfFile(image, num, path);
        }
    }
}
