#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

// Runs the PDF and OFD merges of the file list on their own threads, with the
// progress window and the error dialogs, on behalf of the main window.
class MergeCoordinator : public QObject
{
    Q_OBJECT
public:
    // Dialogs and notices are shown over window.
    explicit MergeCoordinator(QWidget* window);
    ~MergeCoordinator() override;

    // Stops every running merge and waits for its thread; used when the window closes.
    void stopAll();

signals:
    void signalRefreshFileList();
    void signalShowToolTip(int msgType, QString txt, bool bIsTrue);

public slots:
    void slotMergePDF(QStringList paths);
    void slotMergeOFD(QStringList paths);

private:
    QWidget* m_window;
};
