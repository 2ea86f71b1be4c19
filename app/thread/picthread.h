#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSize>
#include <QThread>
#include <QWaitCondition>

// Renders the thumbnails of the rows the file list shows, one after another,
// on one long-lived thread. A new request replaces whatever is still pending,
// so only what is in view gets rendered; while nothing is pending the thread
// sleeps on its wait condition. The lock guards the pending request only and
// is never held while a thumbnail renders: the request slot runs on the GUI
// thread, which must not wait for a slow file.
class PicThread : public QThread
{
    Q_OBJECT

public:
    explicit PicThread(QObject* parent = nullptr);
    // Stops the loop first, so the thread is never destroyed while running.
    ~PicThread() override;

    // Ends the loop: interruption request, wake-up, wait. Returns once the
    // thumbnail in hand (if any) has been sent and the thread has finished.
    void stop();

public slots:
    // pathList[i] is the file of row start + i, its path's bytes as the folder
    // lists them; an empty path is a row that already has its thumbnail and is skipped.
    void SlotAddPic(QList<QByteArray> pathList, int start, int end, int sum);

signals:
    void SignalSetPic(QImage pix, int num);
    // The same thumbnail with the file it was rendered from, so that a
    // receiver whose rows moved since the request can tell whose it is.
    void SignalSetPicOfFile(QImage pix, int num, QByteArray path);

protected:
    void run() override;

private:
    bool hasPendingWork() const;

    QMutex m_mutex;
    QWaitCondition m_condition;
    int mstart = 0;
    int mend = 0;
    QList<QByteArray> mpathList;
};
