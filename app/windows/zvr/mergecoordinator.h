#pragma once

#include "thread/endingthreads.h"
#include "windows/zvr/progressbarwindow_zvr.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class LDialog;
class MergeOFDThread;
class MergePDFThread;
class QThread;
class QWidget;

// Runs the PDF and OFD merges of the file list on their own threads, with the
// progress window and the error dialogs, on behalf of the main window.
//
// One merge of each kind runs at a time; a second request of a kind that runs
// already is refused with a notice. Each merge has its own progress window and
// its own records, so the end of one never touches the other, and each job is
// stopped exactly once. A refused or failed merge ends in one error dialog
// over the window, deleted when it closes. A merge takes at most
// kMaxMergeFiles files: for a larger selection the user is asked first
// whether to combine the first of them. Cancel in the progress window stops
// the merge before its next page or before its document is published; nothing
// is written, and a notice says so. A Cancel that comes once the document is
// published keeps it, and a notice says it was already written.
class MergeCoordinator : public QObject
{
    Q_OBJECT
public:
    // Dialogs and notices are shown over window.
    static constexpr int kMaxMergeFiles = 200;

    explicit MergeCoordinator(QWidget* window);
    ~MergeCoordinator() override;

    // Stops every running merge and waits for its thread; used when the window closes. A merge gives
    // up before its next input or before publishing its document, and writes nothing. What the
    // stopped jobs still send is dropped.
    void stopAll();

    // The window goes: every progress window and dialog goes at once, each
    // running merge finishes and publishes its document, and signalJobsEnded
    // tells when the last merge's thread has finished. Nothing is shown from
    // then on, no merge starts, and the GUI thread waits for none of them.
    void letFinish();
    // A merge runs, or the thread of a merge that was let finish has not finished yet.
    bool hasRunningJobs() const;

    bool isPDFMergeRunning() const { return _mergeThread != nullptr; }
    bool isOFDMergeRunning() const { return _mergeOFDThread != nullptr; }
    // The error dialog shown last, while it is open.
    LDialog* errorDialog() const;
    // The question about a selection over the limit, while it is open.
    LDialog* limitDialog() const;

signals:
    void signalRefreshFileList();
    void signalShowToolTip(int msgType, QString txt, bool bIsTrue);
    // After letFinish: every merge has ended and its thread has finished.
    void signalJobsEnded();

public slots:
    // paths: each file's path bytes, as the folder lists them.
    void slotMergePDF(QList<QByteArray> paths);
    void slotMergeOFD(QList<QByteArray> paths);

    void slotSingleFileMergeOver(QString filePath, int fileIndex);
    void slotMergePDFHaveErrorPic(QStringList damaged, QStringList tooSmall);
    void slotMergeOver();

    void slotSingleOFDFileMergeOver(QString filePath, int fileIndex);
    void slotMergeOFDHaveErrorPic(QStringList damaged, QStringList tooSmall);
    void slotMergeOFDOver();

    void slotDialogButtonClicked(int index, QString text);

private:
    // The files an error dialog names, kept with the dialog so that a later refusal does not change them.
    struct ErrorFiles
    {
        QStringList damaged;
        QStringList tooSmall;
    };
    // Starts the merge of paths, or first asks whether to combine only the first kMaxMergeFiles of them.
    void askOverLimit(ProgressBarWindow_ZVR::MergeKind kind, const QList<QByteArray>& paths);
    void startPDFMerge(const QList<QByteArray>& paths);
    void startOFDMerge(const QList<QByteArray>& paths);
    void cancelMerge(ProgressBarWindow_ZVR::MergeKind kind);
    // After a merge ended without a document: true (and the notice shown) when the user had cancelled it.
    bool endCancelled(bool& cancelled);
    // After a merge published its document: tells the user who had cancelled it too late.
    void endPublished(bool& cancelled);
    // Ends the job of that kind: its thread, its progress window, and the file list shows what is new.
    void endPDFJob();
    void endOFDJob();
    ProgressBarWindow_ZVR* openProgressWindow(ProgressBarWindow_ZVR::MergeKind kind, int fileCount);
    void closeProgressWindow(QPointer<ProgressBarWindow_ZVR>& window);
    void stopThread(QThread*& thread);
    // Ends the job's thread: waited for while the window stays, let go once it has gone.
    void endThread(QThread*& thread);
    void endingThreadFinished();
    // Whether a worker's signal belongs to the job of that kind that runs now.
    bool isCurrent(const QObject* worker) const;
    void showErrorDialog(const ErrorFiles& files, const QString& reason);
    void showDetailsDialog(LDialog* errorDialog);
    void centreOnWindow(QWidget* dialog) const;

    QWidget* m_window;
    MergePDFThread* mergeThread = nullptr;
    QThread* _mergeThread = nullptr;
    MergeOFDThread* mergeOFDThread = nullptr;
    QThread* _mergeOFDThread = nullptr;
    QPointer<ProgressBarWindow_ZVR> progressBarWindow;
    QPointer<ProgressBarWindow_ZVR> ofdProgressBarWindow;
    QList<QByteArray> ofdFileList;
    QPointer<LDialog> msgDialog;
    QPointer<LDialog> overLimitDialog;
    bool pdfCancelled = false;
    bool ofdCancelled = false;
    bool m_bFinishing = false;
    // Threads of merges that ended after letFinish, until they have finished.
    EndingThreads m_endingThreads;
    QStringList mergePDFErrorPicList;
    QStringList mergePDFSmallSizePicList;
    QHash<const LDialog*, ErrorFiles> dialogFiles;
};
