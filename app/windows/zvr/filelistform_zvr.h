#pragma once

#include <QStringList>
#include <QWidget>

class LSlider;

// The file list page: the scan folder's files in an icon view or a detail view.
class FileListForm_ZVR : public QWidget
{
    Q_OBJECT
public:
    explicit FileListForm_ZVR(QWidget* parent = nullptr);

    // Thumbnails are rendered only while the page is shown.
    void setPicThreadState(bool running);
    // Cell inset and thumbnail size for the size mode.
    void setContentWH(int contentWH, int itemWH);

    // The thumbnail-size slider; the main window reads its value.
    LSlider* picItemSlider = nullptr;

signals:
    void signalMergePDF(QStringList paths);
    void signalMergeOFD(QStringList paths);
    void signalFileListShowTypeChanged(int type);

public slots:
    void slotRefreshData();
    void slotViewChange();
    void initFileSystemWater();
};
