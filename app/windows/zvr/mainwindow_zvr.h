#pragma once

#include "listview/listviewitemdata.h"

#include <lfloatingmessage.h>
#include <lguiapplicationhelper.h>
#include <lmainwindow.h>

#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

class DeviceAnswerWatch;
class DeviceDiscoveryCoordinator;
class DeviceManagerForm_ZVR;
class FileListForm_ZVR;
class LButtonBox;
class LButtonBoxButton;
class LIconButton;
class LMessageManager;
class LToolButton;
class MergeCoordinator;
class ProgressBarWindow_ZVR;
class QPushButton;
class QStackedLayout;
class ScanCoordinator;
class ScanForm_ZVR;
class Ui_MainWindow_ZVR;

// The program's one window: the title bar with the scan and files tabs, the
// count badge, the layout buttons, the back button and the settings menu; the
// device list, file list and scan pages in one stack; notices; and every
// connection between the pages, the background jobs and itself. Discovery,
// scans and merges are coordinated by helpers it owns.
class MainWindow_ZVR : public LMainWindow
{
    Q_OBJECT
public:
    // The pages of winStackedLayout.
    enum Page
    {
        DevicePage = 0,
        FilePage = 1,
        ScanPage = 2
    };
    Q_ENUM(Page)

    explicit MainWindow_ZVR(QWidget* parent = nullptr);
    ~MainWindow_ZVR() override;

    // The window size for a screen's available area: 1029 x 750 at most, a
    // hundred pixels less high than the area, the width following the height,
    // and never wider than the area.
    static QSize windowSizeFor(const QSize& available);

    void showWin();
    void initTitle();
    void initUI();
    void initConnection();
    void setCtrlStyle();
    void SizeMode(int mode);
    bool isDarkType() const;
    void startGetDeviceThread();

    int currentPage() const;
    int rememberedPage() const { return prePageIndex; }
    int bubbleCount() const { return nBubblelCount; }
    int sizeMode() const { return nMode; }
    // The notice on show; null when none is.
    LFloatingMessage* currentNotice() const { return floatMsg; }
    // The window was closed and waits for its scan, discovery or merges to end.
    bool isEnding() const { return m_bEnding; }
    // What the ending window still finishes, by the names a later start of the program is told.
    QStringList endingTasks() const;

    DeviceManagerForm_ZVR* deviceManagerWindow = nullptr;
    FileListForm_ZVR* fileListWindow = nullptr;
    ScanForm_ZVR* scanWindow = nullptr;
    DeviceDiscoveryCoordinator* discovery() const { return m_discovery; }
    ScanCoordinator* scanCoordinator() const { return m_scan; }
    MergeCoordinator* mergeCoordinator() const { return m_merge; }

    LButtonBoxButton* scanTabBtn = nullptr;
    LButtonBoxButton* fileTabBtn = nullptr;
    QPushButton* tipButton = nullptr;
    LToolButton* iconLayoutButton = nullptr;
    LToolButton* listLayoutButton = nullptr;
    LIconButton* backButton = nullptr;
    LButtonBox* tabBox = nullptr;

signals:
    void signalGetDeviceInfoOver();
    void signalSendDeviceInfoToScanForm(DeviceInfoData device);
    void signalUnInitSDK();
    void signalRefreshFileList();
    void signalViewChange();
    void signalSetScanPage(int pageIndex);
    void signalScanFinished();
    void signalOpenScannerErrorToClose_EnableScanBtn();
    void signalSetDevicePage(int pageIndex);
    // The window painted for the first time since it was shown.
    void signalFirstPaint();
    // The window closed for good; its jobs have ended.
    void signalClosed();

public slots:
    void slotShowPage(int pageIndex, bool isBackBtnClicked = false);
    void slotScanTabBtnClicked();
    void slotFileTabBtnClicked();
    void slotFileListShowTypeChanged(int type);
    void slotIconLayoutButtonClicked();
    void slotListLayoutButtonClicked();
    void slotMenuSetButtonClicked();
    void slotBackButtonClicked();
    void slotShowScanForm(DeviceInfoData device);
    void slotRefreshDevice();
    void slotToolTip(int msgType, QString txt, bool bIsTrue);
    void slotShowBubblelTip(bool isShow, int showCount);
    void slotScanFormBackToDeviceForm();
    void slotSetBackBtnVisible(bool visible);
    void slotThemeTypeChanged(LGuiApplicationHelper::ColorType themeType);
    void slotSetWindowClosed();
    void slotShowMainWindow();
    void slotSizeModeChanged();

    void slotDoScan(DeviceInfoData currentDeviceInfo);
    void slotMergePDF(QList<QByteArray> paths);
    void slotMergeOFD(QList<QByteArray> paths);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The layout buttons' plain icons for the theme and the toolkit's release.
    QString iconLayoutIcon() const;
    QString listLayoutIcon() const;
    void applyView(bool listView);
    void setTabIcons();
    void showTabOf(int page);
    void applySizes(bool compact);
    // Ends every background job; the window waits for their threads.
    void stopJobs();
    // A worker still uses a device, or a merge still writes its document.
    bool hasRunningJobs() const;
    // The window goes while a job runs: it closes for good once none does.
    void beginEnding();
    void closeLater();
    // Tells later starts of the program what the ending window still finishes, when that has changed.
    void announceEnding();

    Ui_MainWindow_ZVR* ui = nullptr;
    bool bClickedScanBtnTitle = true;
    int prePageIndex = -1;
    int nBubblelCount = 0;
    QSize SizeNowtitlebar;
    int nItemCurrentSize = 0;
    int IconSize = 2;
    int nMode = 0;
    QStackedLayout* winStackedLayout = nullptr;
    QWidget* tipOverlay = nullptr;
    QPointer<LFloatingMessage> floatMsg;
    LMessageManager* msgManager = nullptr;
    DeviceDiscoveryCoordinator* m_discovery = nullptr;
    ScanCoordinator* m_scan = nullptr;
    MergeCoordinator* m_merge = nullptr;
    bool m_bPainted = false;
    bool m_bEnding = false;
    bool m_bClosed = false;
    DeviceAnswerWatch* m_answerWatch = nullptr;
    // Looks at what the ending window still finishes, for later starts.
    QTimer m_endingTasksTimer;
    QStringList m_announcedTasks;
};
