/*
 * Runs the merges of selected files into one PDF or one OFD document, each on its own worker
 * thread, and reports back through progress windows, notices and error dialogs. A request first
 * passes askOverLimit, which either starts the job or asks whether to combine only the first
 * kMaxMergeFiles files. startPDFMerge and startOFDMerge then move a new worker onto a fresh
 * QThread and wire its signals back to this object's thread. Each kind keeps its own thread,
 * worker, progress window and cancel flag, so a PDF merge and an OFD merge can run at once, but
 * never two of the same kind. There are two ways to stop: stopAll waits for every thread and
 * deletes it, while letFinish lets running merges publish their documents and emits
 * signalJobsEnded once none runs.
 */
#include "mergecoordinator.h"

#include "thread/mergeofdthread.h"
#include "thread/mergepdfthread.h"

#include <ldialog.h>
#include <lframe.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// All debug and warning output below goes under this category, so Qt's logging rules can switch it
// on or off on its own.
Q_LOGGING_CATEGORY(lcMerge, "paginor.merge")

const char* const kWarnIcon = ":/img/dialogWarnIcon.svg";
// The notice types of the main window: anything but 0 shows the warning icon.
constexpr int kInformationNotice = 0;
constexpr int kWarningNotice = 1;
// The buttons of the question about a selection over the limit.
constexpr int kCombineButton = 1;
// The buttons of an error dialog that names several files.
constexpr int kShowDetailsButton = 0;
constexpr int kOkButton = 1;
constexpr int kDetailsHeight = 120;

// Dialogs name only the last path component: "/tmp/a/scan1.pdf" gives "scan1.pdf".
QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Tests the suffix case-insensitively on the raw bytes: "A.PDF" matches, while "a.pdf.ofd" does
// not. An empty list gives false.
bool hasPdfInput(const QList<QByteArray>& paths)
{
    for (const QByteArray& path : paths) {
        if (path.toLower().endsWith(".pdf")) {
            return true;
        }
    }
    return false;
}

// Hidden, not closed: closing a window while the main window is hidden would end the event loop.
template <typename Window> void dropAtOnce(QPointer<Window>& window)
{
    // The QPointer is already null once the window was deleted elsewhere, and then nothing
    // happens.
    if (window) {
        window->hide();
        window->deleteLater();
        window = nullptr;
    }
}
} // namespace

// The window is the parent, so this object goes with the window. m_window is also the parent of
// every dialog and the opener of every progress window.
MergeCoordinator::MergeCoordinator(QWidget* window) : QObject(window), m_window(window) {}

MergeCoordinator::~MergeCoordinator()
{
    // This blocks until the threads end, so no worker outlives the members it reports to.
    stopAll();
}

LDialog* MergeCoordinator::errorDialog() const
{
    return msgDialog;
}

LDialog* MergeCoordinator::limitDialog() const
{
    return overLimitDialog;
}

void MergeCoordinator::stopAll()
{
    // Each worker gives up between two inputs, or before it publishes its document, when asked.
    for (QThread* thread : {_mergeThread, _mergeOFDThread}) {
        if (thread) {
            thread->requestInterruption();
        }
    }
    // stopThread resets _mergeThread and _mergeOFDThread. The worker pointers are reset by hand
    // because their objects were deleted with the threads' last events.
    stopThread(_mergeThread);
    stopThread(_mergeOFDThread);
    mergeThread = nullptr;
    mergeOFDThread = nullptr;
    // Threads handed over while finishing are waited for here too, so nothing runs once stopAll
    // returns.
    m_endingThreads.waitAll();
    ofdFileList.clear();
    closeProgressWindow(progressBarWindow);
    closeProgressWindow(ofdProgressBarWindow);
    // What the stopped workers sent before they ended is about jobs that no longer exist.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
}

void MergeCoordinator::letFinish()
{
    // From here on, askOverLimit refuses new requests and endThread hands threads over instead of
    // waiting for them.
    m_bFinishing = true;
    if (_mergeThread || _mergeOFDThread) {
        qCDebug(lcMerge) << "the window goes; the running merges finish and publish their documents";
    }
    // The windows go at once, so later end slots find null pointers and only log.
    dropAtOnce(progressBarWindow);
    dropAtOnce(ofdProgressBarWindow);
    dropAtOnce(msgDialog);
    dropAtOnce(overLimitDialog);
    // With nothing running, the signal fires right away. Otherwise endingThreadFinished fires it
    // once the last handed-over thread ends.
    if (!hasRunningJobs()) {
        emit signalJobsEnded();
    }
}

bool MergeCoordinator::hasRunningJobs() const
{
    // Handed-over threads count too, so the main window keeps waiting until they end.
    return _mergeThread || _mergeOFDThread || m_endingThreads.anyRunning();
}

void MergeCoordinator::endThread(QThread*& thread)
{
    // In normal mode the thread is stopped and deleted before this returns.
    if (!m_bFinishing) {
        stopThread(thread);
        return;
    }
    if (thread) {
        // The worker goes with its thread's end (deleteLater on finished).
        connect(thread, &QThread::finished, this, &MergeCoordinator::endingThreadFinished,
                Qt::QueuedConnection);
        m_endingThreads.add(thread);
        thread = nullptr;
    }
}

void MergeCoordinator::endingThreadFinished()
{
    // This runs once for each handed-over thread. The signal fires only when none is left and no
    // new job has started.
    if (!hasRunningJobs()) {
        emit signalJobsEnded();
    }
}

void MergeCoordinator::stopThread(QThread*& thread)
{
    if (!thread) {
        return;
    }
    // A thread that never started, or that has already ended, is deleted without waiting.
    if (thread->isRunning()) {
        thread->quit();
        thread->wait();
    }
    qCDebug(lcMerge) << "merge thread stopped";
    // The worker went with the thread's last events (deleteLater on finished); the thread is never used
    // again.
    delete thread;
    thread = nullptr;
}

ProgressBarWindow_ZVR* MergeCoordinator::openProgressWindow(ProgressBarWindow_ZVR::MergeKind kind,
                                                            int fileCount)
{
    // The window has no parent, so it is a top-level window of its own. It is removed by
    // closeProgressWindow or dropAtOnce.
    auto* window = new ProgressBarWindow_ZVR(nullptr);
    window->setMergeKind(kind);
    window->setOpener(m_window);
    // The range runs from 0 to fileCount, so each input that is merged moves the bar by one.
    window->setDefaultValue(0, fileCount,
                            kind == ProgressBarWindow_ZVR::OfdMerge ? tr("Combining into OFD")
                                                                    : tr("Combining into PDF"));
    // The captured kind makes the PDF window's cancel button cancel only the PDF merge.
    connect(window, &ProgressBarWindow_ZVR::signalCancelled, this, [this, kind]() { cancelMerge(kind); });
    window->showWin();
    return window;
}

void MergeCoordinator::cancelMerge(ProgressBarWindow_ZVR::MergeKind kind)
{
    QThread* thread = kind == ProgressBarWindow_ZVR::OfdMerge ? _mergeOFDThread : _mergeThread;
    // A late click after the job has ended finds no thread and does nothing.
    if (!thread) {
        return;
    }
    qCDebug(lcMerge) << "the user cancelled the merge" << kind;
    (kind == ProgressBarWindow_ZVR::OfdMerge ? ofdCancelled : pdfCancelled) = true;
    // The worker looks between two pages and before publishing the document, and gives up, writing
    // nothing; a document published already stays, and its end tells the user so.
    thread->requestInterruption();
}

// A failure after a cancel is the worker giving up. The information notice replaces the error
// dialog, and the flag is reset for the next job. Returning true tells the caller to skip the
// dialog.
bool MergeCoordinator::endCancelled(bool& cancelled)
{
    if (!cancelled) {
        return false;
    }
    cancelled = false;
    emit signalShowToolTip(kInformationNotice, tr("Combining was cancelled; no document was written"), true);
    return true;
}

// A success with the flag set means the cancel came after the document was published.
void MergeCoordinator::endPublished(bool& cancelled)
{
    if (!cancelled) {
        return;
    }
    cancelled = false;
    qCDebug(lcMerge) << "the merge was cancelled after its document was published";
    emit signalShowToolTip(kInformationNotice,
                           tr("The combined document was already written when combining was cancelled"),
                           true);
}

void MergeCoordinator::askOverLimit(ProgressBarWindow_ZVR::MergeKind kind, const QList<QByteArray>& paths)
{
    // No new merges start once the window is going.
    if (m_bFinishing) {
        return;
    }
    // A selection of kMaxMergeFiles + 1 files asks first and, on Combine, merges paths.mid(0,
    // kMaxMergeFiles), which drops the last file.
    if (paths.size() <= kMaxMergeFiles) {
        kind == ProgressBarWindow_ZVR::OfdMerge ? startOFDMerge(paths) : startPDFMerge(paths);
        return;
    }
    if (overLimitDialog) {
        // One question at a time: the one open already stands for the newer request too.
        overLimitDialog->raise();
        return;
    }
    // The dialog deletes itself on close, and the QPointer overLimitDialog then turns null, so a
    // later request over the limit asks anew.
    auto* dialog = new LDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QIcon(QString::fromLatin1(kWarnIcon)));
    dialog->setWindowTitle(tr(" "));
    dialog->setMessage(
        tr("Only the first %1 of %2 selected files will be combined.").arg(kMaxMergeFiles).arg(paths.size()));
    dialog->addButton(tr("Cancel"), false, LDialog::ButtonNormal);
    dialog->addButton(tr("Combine"), true, LDialog::ButtonRecommend);
    // The shortened list is captured by value, so the answer does not depend on what happens to
    // paths afterwards.
    const QList<QByteArray> first = paths.mid(0, kMaxMergeFiles);
    connect(dialog, &LDialog::buttonClicked, this, [this, kind, first](int index, const QString&) {
        // Cancel is button 0 and starts nothing.
        if (index != kCombineButton) {
            qCDebug(lcMerge) << "the user did not combine a selection over the limit";
            return;
        }
        // If a merge of this kind started while the question was open, the start method refuses it
        // with its warning notice.
        kind == ProgressBarWindow_ZVR::OfdMerge ? startOFDMerge(first) : startPDFMerge(first);
    });
    qCDebug(lcMerge) << paths.size() << "files selected; asking before combining the first" << kMaxMergeFiles;
    centreOnWindow(dialog);
    overLimitDialog = dialog;
    dialog->open();
}

void MergeCoordinator::closeProgressWindow(QPointer<ProgressBarWindow_ZVR>& window)
{
    if (!window) {
        return;
    }
    window->setCurrentValue(window->maximumValue());
    window->closeWin();
    // The window is deleted at once and the pointer reset, so the next job of this kind opens a
    // fresh window.
    delete window.data();
    window = nullptr;
}

bool MergeCoordinator::isCurrent(const QObject* worker) const
{
    // A direct call has no sender; a signal counts only from the worker of the job that runs now.
    const QObject* from = sender();
    // A signal queued by the worker of a stopped job can arrive after a new job has started. Its
    // sender is then not the current worker, so it is ignored. Once the end of a job has reset the
    // worker pointer, worker is null and every late signal is dropped.
    return worker && (!from || from == worker);
}

void MergeCoordinator::slotMergePDF(QList<QByteArray> paths)
{
    askOverLimit(ProgressBarWindow_ZVR::PdfMerge, paths);
}

void MergeCoordinator::slotMergeOFD(QList<QByteArray> paths)
{
    askOverLimit(ProgressBarWindow_ZVR::OfdMerge, paths);
}

void MergeCoordinator::startPDFMerge(const QList<QByteArray>& paths)
{
    // A second PDF request while one runs gets a warning notice and is dropped, not queued.
    if (_mergeThread) {
        emit signalShowToolTip(kWarningNotice, tr("Files are already being combined into a PDF document"),
                               false);
        return;
    }
    // This keeps a cancel of the previous job from ending the new one.
    pdfCancelled = false;
    progressBarWindow = openProgressWindow(ProgressBarWindow_ZVR::PdfMerge, paths.size());

    // The worker has no parent, because moveToThread needs that. It is deleted by deleteLater when
    // its thread finishes.
    mergeThread = new MergePDFThread(nullptr);
    _mergeThread = new QThread();
    mergeThread->moveToThread(_mergeThread);
    mergeThread->setFileList(paths);
    connect(_mergeThread, &QThread::started, mergeThread, &MergePDFThread::startMerge, Qt::UniqueConnection);
    connect(_mergeThread, &QThread::finished, mergeThread, &QObject::deleteLater, Qt::UniqueConnection);
    connect(mergeThread, &MergePDFThread::signalSingleFileMergeOver, this,
            &MergeCoordinator::slotSingleFileMergeOver, Qt::QueuedConnection);
    connect(mergeThread, &MergePDFThread::signalHaveErrorPic, this,
            &MergeCoordinator::slotMergePDFHaveErrorPic, Qt::QueuedConnection);
    // This uses an automatic connection, and the worker lives in the other thread, so the signal
    // arrives queued like the two above.
    connect(mergeThread, &MergePDFThread::signalOver, this, &MergeCoordinator::slotMergeOver,
            Qt::UniqueConnection);
    qCDebug(lcMerge) << "combining" << paths.size() << "files into a PDF document";
    // The thread starts only after every connection is made, so no signal from startMerge can be
    // missed.
    _mergeThread->start();
}

void MergeCoordinator::startOFDMerge(const QList<QByteArray>& paths)
{
    if (_mergeOFDThread) {
        emit signalShowToolTip(kWarningNotice, tr("Files are already being combined into an OFD document"),
                               false);
        return;
    }
    ofdCancelled = false;
    ofdProgressBarWindow = openProgressWindow(ProgressBarWindow_ZVR::OfdMerge, paths.size());
    // The list is kept so that an OFD failure can check it for PDF inputs.
    ofdFileList = paths;

    mergeOFDThread = new MergeOFDThread(nullptr);
    _mergeOFDThread = new QThread();
    mergeOFDThread->moveToThread(_mergeOFDThread);
    mergeOFDThread->setFileList(paths);
    connect(_mergeOFDThread, &QThread::started, mergeOFDThread, &MergeOFDThread::startMerge,
            Qt::UniqueConnection);
    connect(_mergeOFDThread, &QThread::finished, mergeOFDThread, &QObject::deleteLater, Qt::UniqueConnection);
    connect(mergeOFDThread, &MergeOFDThread::signalSingleFileMergeOver, this,
            &MergeCoordinator::slotSingleOFDFileMergeOver, Qt::QueuedConnection);
    connect(mergeOFDThread, &MergeOFDThread::signalHaveErrorPic, this,
            &MergeCoordinator::slotMergeOFDHaveErrorPic, Qt::QueuedConnection);
    connect(mergeOFDThread, &MergeOFDThread::signalOFDOver, this, &MergeCoordinator::slotMergeOFDOver,
            Qt::UniqueConnection);
    qCDebug(lcMerge) << "combining" << paths.size() << "files into an OFD document";
    _mergeOFDThread->start();
}

void MergeCoordinator::slotSingleFileMergeOver(QString filePath, int fileIndex)
{
    if (!isCurrent(mergeThread) || !progressBarWindow) {
        return;
    }
    qCDebug(lcMerge) << "in the PDF document:" << filePath;
    // fileIndex counts from zero: when the input at index 2 is done, the bar shows 3 of N.
    progressBarWindow->setCurrentValue(fileIndex + 1);
}

void MergeCoordinator::slotSingleOFDFileMergeOver(QString filePath, int fileIndex)
{
    if (!isCurrent(mergeOFDThread) || !ofdProgressBarWindow) {
        return;
    }
    qCDebug(lcMerge) << "in the OFD document:" << filePath;
    ofdProgressBarWindow->setCurrentValue(fileIndex + 1);
}

void MergeCoordinator::endPDFJob()
{
    // In normal mode the file list is refreshed so the new document shows. While finishing, no
    // window is left to update.
    endThread(_mergeThread);
    mergeThread = nullptr;
    if (!m_bFinishing) {
        closeProgressWindow(progressBarWindow);
        emit signalRefreshFileList();
    }
}

void MergeCoordinator::endOFDJob()
{
    endThread(_mergeOFDThread);
    mergeOFDThread = nullptr;
    ofdFileList.clear();
    if (!m_bFinishing) {
        closeProgressWindow(ofdProgressBarWindow);
        emit signalRefreshFileList();
    }
}

void MergeCoordinator::slotMergeOver()
{
    if (!isCurrent(mergeThread)) {
        return;
    }
    endPDFJob();
    // The window is gone, so nothing is shown and the result is only logged.
    if (m_bFinishing) {
        qCDebug(lcMerge) << "the PDF merge finished after the window went";
        return;
    }
    endPublished(pdfCancelled);
}

void MergeCoordinator::slotMergeOFDOver()
{
    if (!isCurrent(mergeOFDThread)) {
        return;
    }
    endOFDJob();
    if (m_bFinishing) {
        qCDebug(lcMerge) << "the OFD merge finished after the window went";
        return;
    }
    endPublished(ofdCancelled);
}

void MergeCoordinator::slotMergePDFHaveErrorPic(QStringList damaged, QStringList tooSmall)
{
    if (!isCurrent(mergeThread)) {
        return;
    }
    endPDFJob();
    if (m_bFinishing) {
        qCWarning(lcMerge) << "the PDF merge failed after the window went: damaged" << damaged << "too small"
                           << tooSmall;
        return;
    }
    // A failure after a cancel gets the information notice instead of the error dialog.
    if (endCancelled(pdfCancelled)) {
        return;
    }
    showErrorDialog({damaged, tooSmall}, tr("The combined document could not be written"));
}

void MergeCoordinator::slotMergeOFDHaveErrorPic(QStringList damaged, QStringList tooSmall)
{
    if (!isCurrent(mergeOFDThread)) {
        return;
    }
    // Without a file to name, the one refusal the inputs show is a PDF among them.
    const QString reason = hasPdfInput(ofdFileList) ? tr("PDF files cannot be combined into an OFD document")
                                                    : tr("The combined document could not be written");
    endOFDJob();
    if (m_bFinishing) {
        qCWarning(lcMerge) << "the OFD merge failed after the window went:" << reason;
        return;
    }
    if (endCancelled(ofdCancelled)) {
        return;
    }
    showErrorDialog({damaged, tooSmall}, reason);
}

void MergeCoordinator::centreOnWindow(QWidget* dialog) const
{
    if (m_window) {
        // For example, a frame centred at (700,500) and a 400 x 200 dialog, whose rect centre is
        // (199,99), move the dialog to (501,401).
        dialog->move(m_window->frameGeometry().center() - dialog->rect().center());
    }
}

void MergeCoordinator::showErrorDialog(const ErrorFiles& files, const QString& reason)
{
    const QString smallTip = tr("%1 should not be smaller than 10*10 pixels");
    mergePDFErrorPicList = files.damaged;
    mergePDFSmallSizePicList = files.tooSmall;

    auto* dialog = new LDialog(m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QIcon(QString::fromLatin1(kWarnIcon)));
    dialog->setTitle(tr("Failed to combine files"));
    dialog->setWindowTitle(tr(" "));
    // With at most one file named, one message and an OK button are shown. A too-small file is
    // named before a damaged one, and with no file named, the reason is shown: one damaged "b.jpg"
    // gives "b.jpg is damaged".
    if (files.damaged.size() + files.tooSmall.size() <= 1) {
        if (!files.tooSmall.isEmpty()) {
            dialog->setMessage(smallTip.arg(fileNameOf(files.tooSmall.first())));
        } else if (!files.damaged.isEmpty()) {
            dialog->setMessage(tr("%1 is damaged").arg(fileNameOf(files.damaged.first())));
        } else {
            dialog->setMessage(reason);
        }
        dialog->addButton(tr("OK"), true, LDialog::ButtonNormal);
    } else {
        // Each dialog's files are kept by dialog and removed when it is destroyed, so a PDF and an
        // OFD error dialog each show their own list.
        dialogFiles.insert(dialog, files);
        connect(dialog, &QObject::destroyed, this, [this, dialog]() { dialogFiles.remove(dialog); });
        dialog->addButton(tr("Show Details"), false, LDialog::ButtonNormal);
        dialog->addButton(tr("OK"), true, LDialog::ButtonRecommend);
        // Show Details must leave the error dialog open. OK closes it in slotDialogButtonClicked.
        dialog->setOnButtonClickedClose(false);
        connect(dialog, &LDialog::buttonClicked, this, &MergeCoordinator::slotDialogButtonClicked,
                Qt::UniqueConnection);
    }
    qCWarning(lcMerge) << "merge refused: damaged" << files.damaged << "too small" << files.tooSmall;
    centreOnWindow(dialog);
    msgDialog = dialog;
    // Modal to the window without a nested event loop: the other kind of merge goes on meanwhile.
    dialog->open();
}

void MergeCoordinator::slotDialogButtonClicked(int index, QString text)
{
    // The sender is normally the dialog. A direct call has none and falls back to msgDialog.
    LDialog* dialog = qobject_cast<LDialog*>(sender());
    if (!dialog) {
        dialog = msgDialog;
    }
    if (!dialog) {
        return;
    }
    qCDebug(lcMerge) << "error dialog button" << index << text;
    if (index == kOkButton) {
        // WA_DeleteOnClose then deletes the dialog, and its destroyed signal removes its entry in
        // dialogFiles.
        dialog->close();
        if (msgDialog == dialog) {
            msgDialog = nullptr;
        }
    } else if (index == kShowDetailsButton) {
        showDetailsDialog(dialog);
    }
}

void MergeCoordinator::showDetailsDialog(LDialog* errorDialog)
{
    // An unknown dialog gives empty lists, and then the details list is empty.
    const ErrorFiles files = dialogFiles.value(errorDialog);
    const QString smallTip = tr("%1 should not be smaller than 10*10 pixels");
    QStringList lines;
    // Damaged files are listed before too-small ones, each by its file name only.
    for (const QString& path : files.damaged) {
        lines << tr("%1 is damaged").arg(fileNameOf(path));
    }
    for (const QString& path : files.tooSmall) {
        lines << smallTip.arg(fileNameOf(path));
    }

    // A child of the error dialog: modal over it, and gone with it.
    auto* details = new LDialog(errorDialog);
    details->setAttribute(Qt::WA_DeleteOnClose);
    details->setWindowTitle(tr("Errors:"));
    details->setIcon(QIcon(QString::fromLatin1(kWarnIcon)));
    details->setSpacing(10);
    auto* frame = new LFrame(details);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QPlainTextEdit(frame);
    list->setReadOnly(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for a handful of lines; a longer list scrolls.
    list->setFixedHeight(kDetailsHeight);
    list->setPlainText(lines.join(QLatin1Char('\n')));
    frameLayout->addWidget(list);
    details->addContent(frame);
    details->addButton(tr("Hide Details"), false, LDialog::ButtonNormal);
    details->addButton(tr("OK"), true, LDialog::ButtonRecommend);
    centreOnWindow(details);
    details->open();
}
