/*
 * Builds the main window: a title bar with Scan and Files tabs, a count badge, layout toggles and
 * a back button, over a stacked layout holding the device list, file list and scan pages. Pages
 * and job coordinators talk through the window, which forwards the coordinators' signals as its
 * own and switches pages in slotShowPage, keeping the tabs, layout buttons and back button in
 * step. A size mode change shrinks the title bar controls by what the title bar lost. Closing
 * while a scan, device search or merge runs hides the window, lets the jobs end, re-announces what
 * is still unfinished every 200 ms and closes for good once closeLater finds nothing left.
 */
#include "mainwindow_zvr.h"

#include "helper/globalhelper.h"
#include "thread/scannerjobgate.h"
#include "ui_mainwindow_zvr.h"
#include "windows/zvr/closinginstancenotice.h"
#include "windows/zvr/deviceanswerwatch.h"
#include "windows/zvr/devicediscoverycoordinator.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/mergecoordinator.h"
#include "windows/zvr/scancoordinator.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/setwindow_zvr.h"

#include <lapplication.h>
#include <lapplicationhelper.h>
#include <lbuttonbox.h>
#include <lbuttonboxbutton.h>
#include <lfloatingmessage.h>
#include <liconbutton.h>
#include <lmessagemanager.h>
#include <lslider.h>
#include <lstylehelper.h>
#include <lsysinfo.h>
#include <ltitlebar.h>
#include <ltoolbutton.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>

#include <algorithm>
#include <cstdio>

namespace {
// The window's own category for page, closing and first-paint diagnostics.
Q_LOGGING_CATEGORY(lcMainWindow, "paginor.mainwindow")

constexpr int kMaxWidth = 1029;
// Together with kMaxWidth, the largest starting size and the width-to-height ratio windowSizeFor
// keeps.
constexpr int kMaxHeight = 750;
// Taken off the height, so the window never fills the whole available screen area.
constexpr int kScreenMargin = 100;
// The toolkit release from which the layout buttons show the newer artwork.
constexpr int kNewIconsRelease = 1059;
// How much higher the title bar is in the normal mode than in the compact one.
constexpr int kCompactTitlebarLoss = 10;
// How often an ending window looks at what it still finishes: a page's end
// and a scanner's close are not reported once the window has gone.
constexpr int kEndingTasksIntervalMs = 200;

// An unparsable minor version counts as old and picks the older artwork.
bool hasNewLayoutIcons()
{
    bool ok = false;
    const int release = LSysInfo::minorVersion().toInt(&ok, 10);
    return ok && release > kNewIconsRelease;
}
} // namespace

// The pages and coordinators must exist before showWin, because initConnection connects their
// signals and startGetDeviceThread uses m_discovery.
MainWindow_ZVR::MainWindow_ZVR(QWidget* parent) : LMainWindow(parent), ui(new Ui_MainWindow_ZVR)
{
    ui->setupUi(this);

    fileListWindow = new FileListForm_ZVR(this);
    scanWindow = new ScanForm_ZVR(this);
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &MainWindow_ZVR::slotSizeModeChanged);
    deviceManagerWindow = new DeviceManagerForm_ZVR(this);

    m_discovery = new DeviceDiscoveryCoordinator(this);
    m_scan = new ScanCoordinator(this);
    m_merge = new MergeCoordinator(this);
    m_answerWatch = new DeviceAnswerWatch(this);
    // While ending, this timer keeps the list of unfinished tasks shown to the user up to date as
    // each job ends.
    m_endingTasksTimer.setInterval(kEndingTasksIntervalMs);
    connect(&m_endingTasksTimer, &QTimer::timeout, this, &MainWindow_ZVR::announceEnding);
    // Connected for the window's whole life. closeLater does nothing until an ending has begun, so
    // a merge that ends in normal use has no effect here.
    connect(m_merge, &MergeCoordinator::signalJobsEnded, this, &MainWindow_ZVR::closeLater);

    showWin();
    IconSize = 2;
    nMode = 0;
}

MainWindow_ZVR::~MainWindow_ZVR()
{
    // Every coordinator's jobs are stopped before the generated UI is freed.
    stopJobs();
    delete ui;
}

// Example: a 1920x1080 screen is capped to 1029x750, the height drops to 650, and the width
// becomes 650*1029/750 = 891, giving 891x650. A 1366x700 screen is not capped: the height is 600
// and the width 823.
QSize MainWindow_ZVR::windowSizeFor(const QSize& available)
{
    int w = available.width();
    int h = available.height();
    // The cap applies only when the screen exceeds the maximum in both directions; otherwise the
    // available size is the starting point.
    if (w > kMaxWidth && h > kMaxHeight) {
        w = kMaxWidth;
        h = kMaxHeight;
    }
    h -= kScreenMargin;
    // The width is always recomputed from the height at the 1029:750 ratio, whatever the available
    // width was.
    w = h * kMaxWidth / kMaxHeight;
    // A narrow (portrait) screen still shows the whole window.
    w = std::min(w, available.width());
    return QSize(w, h);
}

void MainWindow_ZVR::showWin()
{
    initTitle();
    initUI();
    initConnection();
    setCtrlStyle();
    // Starts on the device page through the Scan tab's own handler, then checks that tab and
    // launches the first device search.
    slotScanTabBtnClicked();
    scanTabBtn->setChecked(true);
    startGetDeviceThread();
}

void MainWindow_ZVR::initTitle()
{
    scanTabBtn = new LButtonBoxButton(tr("Scan"));
    fileTabBtn = new LButtonBoxButton(tr("Files"));
    for (LButtonBoxButton* tab : {scanTabBtn, fileTabBtn}) {
        tab->setFixedSize(120, 36);
        tab->setCheckable(true);
        tab->setIconSize(QSize(20, 18));
        tab->setFocusPolicy(Qt::NoFocus);
    }
    tabBox = new LButtonBox;
    tabBox->setFixedWidth(240);
    tabBox->setFocusPolicy(Qt::NoFocus);
    tabBox->setButtonList({scanTabBtn, fileTabBtn}, true);

    // The badge rides on the tabs' upper right corner, in an overlay as high
    // as the title bar so that none of it is cut off.
    tipOverlay = new QWidget;
    // The overlay shares the tabs' grid cell and lies on top of them, so it lets clicks fall
    // through to the tabs.
    tipOverlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    tipOverlay->setFixedSize(260, LStyleHelper::titlebarHeight());
    auto* overlayLayout = new QHBoxLayout(tipOverlay);
    overlayLayout->setContentsMargins(0, 0, 0, 0);
    overlayLayout->setSpacing(0);
    tipButton = new QPushButton(QStringLiteral("1"), tipOverlay);
    tipButton->setFixedSize(20, 20);
    tipButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:red; border-radius:10px;border-style:solid;"
                       "border-width:1px;border-color: red;font-size:10px;color:white;}"));
    // Disabled and unfocusable: the badge only shows a count and never takes input.
    tipButton->setEnabled(false);
    tipButton->setFocusPolicy(Qt::NoFocus);
    overlayLayout->addWidget(tipButton, 0, Qt::AlignTop | Qt::AlignRight);
    // Stays hidden until slotShowBubblelTip shows a count.
    tipButton->hide();
    tipButton->raise();

    auto* tabWidget = new QWidget;
    auto* tabGrid = new QGridLayout(tabWidget);
    tabGrid->setContentsMargins(0, 0, 0, 0);
    tabGrid->setSpacing(0);
    tabGrid->addWidget(tabBox, 0, 0, Qt::AlignCenter);
    // Both widgets go into cell (0, 0), so the overlay is stacked over the tab box rather than
    // beside it.
    tabGrid->addWidget(tipOverlay, 0, 0, Qt::AlignTop | Qt::AlignRight);

    iconLayoutButton = new LToolButton;
    listLayoutButton = new LToolButton;
    for (LToolButton* button : {iconLayoutButton, listLayoutButton}) {
        button->setFixedSize(36, 36);
        button->setIconSize(QSize(16, 16));
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The artwork depends on the toolkit release. iconLayoutIcon and listLayoutIcon choose by the
    // same test later, so the two places must stay in step.
    const bool newIcons = hasNewLayoutIcons();
    iconLayoutButton->setIcon(QIcon(newIcons ? QStringLiteral(":/img/title/grid.svg")
                                             : QStringLiteral(":/img/title/iconLayout.svg")));
    listLayoutButton->setIcon(QIcon(newIcons ? QStringLiteral(":/img/title/list.svg")
                                             : QStringLiteral(":/img/title/listLayout.svg")));
    auto* layoutWidget = new QWidget;
    auto* layoutGrid = new QGridLayout(layoutWidget);
    layoutGrid->setContentsMargins(0, 0, 0, 0);
    layoutGrid->addWidget(iconLayoutButton, 0, 0);
    layoutGrid->addItem(new QSpacerItem(13, 36, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1);
    layoutGrid->addWidget(listLayoutButton, 0, 2);
    layoutGrid->addItem(new QSpacerItem(10, 36, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 3);

    backButton = new LIconButton;
    backButton->setFixedSize(36, 36);
    backButton->setToolTip(tr("Back"));
    backButton->setFocusPolicy(Qt::NoFocus);

    titlebar()->addWidget(backButton, Qt::AlignLeft);
    titlebar()->addWidget(tabWidget, Qt::AlignHCenter | Qt::AlignVCenter);
    titlebar()->addWidget(layoutWidget, Qt::AlignRight);
    // Shown again only by slotShowPage on the scan page or by slotSetBackBtnVisible.
    backButton->hide();

    auto* menu = new QMenu(this);
    QAction* settings = menu->addAction(tr("Settings"));
    connect(settings, &QAction::triggered, this, &MainWindow_ZVR::slotMenuSetButtonClicked);
    titlebar()->setMenu(menu);
}

void MainWindow_ZVR::initUI()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the maximum size is assumed, which windowSizeFor then reduces by
    // the margin.
    const QSize available = screen ? screen->availableGeometry().size() : QSize(kMaxWidth, kMaxHeight);
    const QSize size = windowSizeFor(available);
    resize(size);
    // The minimum equals the starting size, so the user cannot make the window smaller than the
    // size computed for the screen.
    setMinimumSize(size);

    setWindowIcon(QIcon(QStringLiteral(":/img/logo/logo-16.svg")));
    setWindowTitle(tr("Paginor"));
    titlebar()->setTitle(tr("Paginor"));
    titlebar()->setIcon(
        QIcon::fromTheme(QStringLiteral("lumetra-scanner"), QIcon(QStringLiteral(":/img/logo/logo-16.svg"))));

    // The order of adding gives each page its stacked index, which slotShowPage and currentPage
    // compare with the page constants.
    winStackedLayout = new QStackedLayout(ui->centralwidget);
    winStackedLayout->setContentsMargins(0, 0, 0, 0);
    winStackedLayout->setSpacing(0);
    winStackedLayout->addWidget(deviceManagerWindow);
    winStackedLayout->addWidget(fileListWindow);
    winStackedLayout->addWidget(scanWindow);
}

void MainWindow_ZVR::initConnection()
{
    // Qt::UniqueConnection refuses a second identical connection, so repeating these connects
    // would not make a slot run twice.
    connect(iconLayoutButton, &QAbstractButton::clicked, this, &MainWindow_ZVR::slotIconLayoutButtonClicked,
            Qt::UniqueConnection);
    connect(listLayoutButton, &QAbstractButton::clicked, this, &MainWindow_ZVR::slotListLayoutButtonClicked,
            Qt::UniqueConnection);
    connect(scanTabBtn, &QAbstractButton::clicked, this, &MainWindow_ZVR::slotScanTabBtnClicked,
            Qt::UniqueConnection);
    connect(fileTabBtn, &QAbstractButton::clicked, this, &MainWindow_ZVR::slotFileTabBtnClicked,
            Qt::UniqueConnection);
    connect(backButton, &QAbstractButton::clicked, this, &MainWindow_ZVR::slotBackButtonClicked,
            Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalGetDeviceInfoOver, deviceManagerWindow,
            &DeviceManagerForm_ZVR::slotGetDeviceList, Qt::UniqueConnection);
    connect(deviceManagerWindow, &DeviceManagerForm_ZVR::signalShowScanForm, this,
            &MainWindow_ZVR::slotShowScanForm, Qt::UniqueConnection);
    connect(deviceManagerWindow, &DeviceManagerForm_ZVR::signalRefreshDevice, this,
            &MainWindow_ZVR::slotRefreshDevice, Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalSetDevicePage, deviceManagerWindow,
            &DeviceManagerForm_ZVR::slotShowPage, Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalSendDeviceInfoToScanForm, scanWindow,
            &ScanForm_ZVR::slotSetDeviceInfo, Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalUnInitSDK, scanWindow, &ScanForm_ZVR::slotUnInitSDK,
            Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalRefreshFileList, fileListWindow,
            &FileListForm_ZVR::slotRefreshData, Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalShowToolTip, this, &MainWindow_ZVR::slotToolTip,
            Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalShowBubblelTip, this, &MainWindow_ZVR::slotShowBubblelTip,
            Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalRefreshFileList, fileListWindow, &FileListForm_ZVR::slotRefreshData,
            Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalViewChange, fileListWindow, &FileListForm_ZVR::slotViewChange,
            Qt::UniqueConnection);
    connect(fileListWindow, &FileListForm_ZVR::signalMergePDF, this, &MainWindow_ZVR::slotMergePDF,
            Qt::UniqueConnection);
    connect(fileListWindow, &FileListForm_ZVR::signalMergeOFD, this, &MainWindow_ZVR::slotMergeOFD,
            Qt::UniqueConnection);
    connect(fileListWindow, &FileListForm_ZVR::signalFileListShowTypeChanged, this,
            &MainWindow_ZVR::slotFileListShowTypeChanged, Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalScan, this, &MainWindow_ZVR::slotDoScan, Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalSetScanPage, scanWindow, &ScanForm_ZVR::slotShowPage,
            Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalScanFinished, scanWindow, &ScanForm_ZVR::slotScanFinished,
            Qt::UniqueConnection);
    connect(this, &MainWindow_ZVR::signalOpenScannerErrorToClose_EnableScanBtn, scanWindow,
            &ScanForm_ZVR::slotOpenScannerErrorToClose_EnableScanBtn, Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalBackToDeviceList, this,
            &MainWindow_ZVR::slotScanFormBackToDeviceForm, Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalSetBackBtnVisible, this, &MainWindow_ZVR::slotSetBackBtnVisible,
            Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalRefreshDevice, this, &MainWindow_ZVR::slotRefreshDevice,
            Qt::UniqueConnection);
    connect(scanWindow, &ScanForm_ZVR::signalShowMainWindow, this, &MainWindow_ZVR::slotShowMainWindow,
            Qt::UniqueConnection);
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::themeTypeChanged, this,
            &MainWindow_ZVR::slotThemeTypeChanged);

    // What the job coordinators report reaches the pages as the window's own signals.
    connect(m_discovery, &DeviceDiscoveryCoordinator::signalGetDeviceInfoOver, this,
            &MainWindow_ZVR::signalGetDeviceInfoOver, Qt::UniqueConnection);
    connect(m_discovery, &DeviceDiscoveryCoordinator::signalSetDevicePage, this,
            &MainWindow_ZVR::signalSetDevicePage, Qt::UniqueConnection);
    connect(m_scan, &ScanCoordinator::signalRefreshFileList, this, &MainWindow_ZVR::signalRefreshFileList,
            Qt::UniqueConnection);
    connect(m_scan, &ScanCoordinator::signalSetScanPage, this, &MainWindow_ZVR::signalSetScanPage,
            Qt::UniqueConnection);
    connect(m_scan, &ScanCoordinator::signalScanFinished, this, &MainWindow_ZVR::signalScanFinished,
            Qt::UniqueConnection);
    connect(m_scan, &ScanCoordinator::signalOpenScannerErrorToClose_EnableScanBtn, this,
            &MainWindow_ZVR::signalOpenScannerErrorToClose_EnableScanBtn, Qt::UniqueConnection);
    connect(m_scan, &ScanCoordinator::signalShowToolTip, this, &MainWindow_ZVR::slotToolTip,
            Qt::UniqueConnection);
    connect(m_scan, &ScanCoordinator::signalShowBubblelTip, this, &MainWindow_ZVR::slotShowBubblelTip,
            Qt::UniqueConnection);
    // The merge coordinator's refresh reaches the file list page directly, not through the
    // window's signal.
    connect(m_merge, &MergeCoordinator::signalRefreshFileList, fileListWindow,
            &FileListForm_ZVR::slotRefreshData, Qt::UniqueConnection);
    connect(m_merge, &MergeCoordinator::signalShowToolTip, this, &MainWindow_ZVR::slotToolTip,
            Qt::UniqueConnection);
}

// The stacked layout's index, which equals one of the page constants.
int MainWindow_ZVR::currentPage() const
{
    return winStackedLayout->currentIndex();
}

bool MainWindow_ZVR::isDarkType() const
{
    return LGuiApplicationHelper::instance()->themeType() == LGuiApplicationHelper::DarkType;
}

void MainWindow_ZVR::startGetDeviceThread()
{
    m_discovery->startGetDeviceThread();
}

// Example: after a device was opened, prePageIndex is ScanPage, so the Scan tab's request for
// DevicePage shows the scan page again. The back button passes true, shows the device list, and
// resets prePageIndex to DevicePage, so later tab clicks land on the list.
void MainWindow_ZVR::slotShowPage(int pageIndex, bool isBackBtnClicked)
{
    if (pageIndex == ScanPage) {
        prePageIndex = ScanPage;
    }
    // A request for the device list returns to the device opened last.
    const int shown =
        prePageIndex == ScanPage && pageIndex == DevicePage && !isBackBtnClicked ? int(ScanPage) : pageIndex;
    winStackedLayout->setCurrentIndex(shown);
    // Only the back button resets the remembered page; plain requests keep returning to the open
    // device.
    if (isBackBtnClicked) {
        prePageIndex = pageIndex;
    }
    showTabOf(shown);
    const bool files = shown == FilePage;
    // The file page's picture work runs only while that page is shown.
    fileListWindow->setPicThreadState(files);
    iconLayoutButton->setVisible(files);
    listLayoutButton->setVisible(files);
    if (shown == ScanPage) {
        // While a scan runs the scan page decides.
        if (GlobalHelper::bIsScanOver) {
            backButton->show();
        }
    } else {
        backButton->hide();
    }
}

// In the dark theme both tabs use the light artwork. Otherwise the selected tab, named by
// bClickedScanBtnTitle, gets the light artwork and the other tab its plain one.
void MainWindow_ZVR::setTabIcons()
{
    const QString scanLight = QStringLiteral(":/img/title_scan_light.svg");
    const QString filesLight = QStringLiteral(":/img/title_files_light.svg");
    if (isDarkType()) {
        scanTabBtn->setIcon(QIcon(scanLight));
        fileTabBtn->setIcon(QIcon(filesLight));
    } else if (bClickedScanBtnTitle) {
        scanTabBtn->setIcon(QIcon(scanLight));
        fileTabBtn->setIcon(QIcon(QStringLiteral(":/img/title_files.svg")));
    } else {
        scanTabBtn->setIcon(QIcon(QStringLiteral(":/img/title_scan.svg")));
        fileTabBtn->setIcon(QIcon(filesLight));
    }
}

void MainWindow_ZVR::showTabOf(int page)
{
    // Whoever asked for the page, the checked tab and its artwork name it.
    const bool files = page == FilePage;
    scanTabBtn->setChecked(!files);
    fileTabBtn->setChecked(files);
    // The flag disagrees with the page shown, for example when a page switch came from a
    // coordinator rather than a tab. Only then is it flipped and the artwork redrawn.
    if (bClickedScanBtnTitle == files) {
        bClickedScanBtnTitle = !files;
        setTabIcons();
    }
}

void MainWindow_ZVR::slotScanTabBtnClicked()
{
    bClickedScanBtnTitle = true;
    setTabIcons();
    // Requests the device list, which slotShowPage may turn into the scan page of the device
    // opened last.
    slotShowPage(DevicePage);
}

void MainWindow_ZVR::slotFileTabBtnClicked()
{
    bClickedScanBtnTitle = false;
    setTabIcons();
    // Opening the files clears the badge and its running count.
    tipButton->hide();
    nBubblelCount = 0;
    slotShowPage(FilePage);
    emit signalViewChange();
}

void MainWindow_ZVR::slotBackButtonClicked()
{
    if (prePageIndex == ScanPage) {
        // The scanner's SDK is released before leaving a device's scan page.
        emit signalUnInitSDK();
    }
    slotShowPage(DevicePage, true);
}

void MainWindow_ZVR::slotShowScanForm(DeviceInfoData device)
{
    if (floatMsg) {
        floatMsg->hide();
    }
    scanWindow->setFocus(Qt::ActiveWindowFocusReason);
    slotShowPage(ScanPage);
    emit signalSendDeviceInfoToScanForm(device);
}

void MainWindow_ZVR::slotShowMainWindow()
{
    // Counts as a back request, so the device list is shown and not the last scan page.
    slotShowPage(DevicePage, true);
}

void MainWindow_ZVR::slotScanFormBackToDeviceForm()
{
    slotShowPage(DevicePage, true);
    // Returning from a scan starts a fresh device search.
    slotRefreshDevice();
}

void MainWindow_ZVR::slotRefreshDevice()
{
    startGetDeviceThread();
}

void MainWindow_ZVR::slotSetBackBtnVisible(bool visible)
{
    backButton->setVisible(visible);
}

// Four artworks: new or old style by toolkit release, each in a day and a night form by theme.
QString MainWindow_ZVR::iconLayoutIcon() const
{
    const bool dark = isDarkType();
    if (hasNewLayoutIcons()) {
        return dark ? QStringLiteral(":/img/title/grid_night.svg") : QStringLiteral(":/img/title/grid.svg");
    }
    return dark ? QStringLiteral(":/img/title/iconLayout_night.svg")
                : QStringLiteral(":/img/title/iconLayout.svg");
}

QString MainWindow_ZVR::listLayoutIcon() const
{
    const bool dark = isDarkType();
    if (hasNewLayoutIcons()) {
        return dark ? QStringLiteral(":/img/title/list_night.svg") : QStringLiteral(":/img/title/list.svg");
    }
    return dark ? QStringLiteral(":/img/title/listLayout_night.svg")
                : QStringLiteral(":/img/title/listLayout.svg");
}

// The chosen button is checked and drawn tinted with the palette's highlight; the other is
// unchecked and drawn plain. Called on clicks, on theme changes and when the file list reports its
// view.
void MainWindow_ZVR::applyView(bool listView)
{
    LToolButton* chosen = listView ? listLayoutButton : iconLayoutButton;
    LToolButton* other = listView ? iconLayoutButton : listLayoutButton;
    chosen->setChecked(true);
    other->setChecked(false);
    other->setIcon(QIcon(listView ? iconLayoutIcon() : listLayoutIcon()));
    // The chosen button's own artwork in the theme's form, tinted with the highlight.
    const QIcon plain(listView ? listLayoutIcon() : iconLayoutIcon());
    const QColor highlight = LApplicationHelper::instance()->palette(this).brush(QPalette::Highlight).color();
    chosen->setIcon(GlobalHelper::setIconColor(plain, highlight));
}

void MainWindow_ZVR::slotIconLayoutButtonClicked()
{
    // Persists the choice under set/iconList as "0"; setCtrlStyle reads it back at start.
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("iconList"), QStringLiteral("0"));
    applyView(false);
    emit signalViewChange();
}

void MainWindow_ZVR::slotListLayoutButtonClicked()
{
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("iconList"), QStringLiteral("1"));
    applyView(true);
    emit signalViewChange();
}

void MainWindow_ZVR::slotFileListShowTypeChanged(int type)
{
    // 0 is the icon view; any other value is the list view.
    applyView(type != 0);
}

void MainWindow_ZVR::setCtrlStyle()
{
    backButton->setIcon(
        QIcon(isDarkType() ? QStringLiteral(":/img/back_dark.svg") : QStringLiteral(":/img/back.svg")));
    setTabIcons();
    // Applies the saved view when the theme changes as well as at start, so the tint follows the
    // new palette.
    slotFileListShowTypeChanged(
        GlobalHelper::readSettingInt(QStringLiteral("set"), QStringLiteral("iconList")));
}

void MainWindow_ZVR::slotThemeTypeChanged(LGuiApplicationHelper::ColorType themeType)
{
    Q_UNUSED(themeType)
    setCtrlStyle();
}

// Example: the title bar was 50 high in normal mode and is 40 now, so dh is 10. The tabs become
// 110x26 with 18x16 icons, and the layout buttons 26x26 with 14x14 icons. Normal mode restores
// every base size, since dw, dh and icon stay 0.
void MainWindow_ZVR::applySizes(bool compact)
{
    int dw = 0;
    int dh = 0;
    if (compact) {
        const QSize now = titlebar()->size();
        // SizeNowtitlebar is invalid until a size has been recorded; then a fixed 10-pixel loss is
        // assumed.
        if (SizeNowtitlebar.isValid()) {
            dw = std::max(0, SizeNowtitlebar.width() - now.width());
            dh = std::max(0, SizeNowtitlebar.height() - now.height());
        } else {
            dh = kCompactTitlebarLoss;
        }
    }
    // IconSize is set to 2 in the constructor, after showWin, so icons shrink by 2 pixels only in
    // compact mode.
    const int icon = compact ? IconSize : 0;
    for (LButtonBoxButton* tab : {scanTabBtn, fileTabBtn}) {
        tab->setFixedSize(120 - dw, 36 - dh);
        tab->setIconSize(QSize(20 - icon, 18 - icon));
    }
    tabBox->setFixedWidth(240 - dw);
    tipOverlay->setFixedSize(260 - dw, LStyleHelper::titlebarHeight());
    backButton->setFixedSize(compact ? QSize(24, 24) : QSize(36, 36));
    for (LToolButton* button : {iconLayoutButton, listLayoutButton}) {
        button->setFixedSize(36 - dh, 36 - dh);
        button->setIconSize(QSize(16 - icon, 16 - icon));
    }
    LIconButton* refresh = deviceManagerWindow->refreshDevice_Button;
    refresh->setFixedSize(compact ? QSize(24, 24) : QSize(44, 44));
    refresh->setIconSize(compact ? QSize(18, 15) : QSize(20, 16));
    // The file list keeps its current item size and changes only its margin. Without a slider, 0
    // is passed.
    nItemCurrentSize = fileListWindow->picItemSlider ? fileListWindow->picItemSlider->value() : 0;
    fileListWindow->setContentWH(compact ? 10 : 20, nItemCurrentSize);
}

void MainWindow_ZVR::SizeMode(int mode)
{
    // applySizes runs before the title bar size is recorded, so it compares against the size from
    // before this change.
    applySizes(mode != 0);
    SizeNowtitlebar = titlebar()->size();
    nMode = mode == 0 ? 0 : 1;
    // The static modes make scan page and device list widgets built later take the current mode.
    ScanForm_ZVR::ScanFormZVRMode = nMode;
    // Rows the device list builds later take the mode shown now, in both directions.
    DeviceManagerForm_ZVR::DeviceMode = nMode;
}

void MainWindow_ZVR::slotSizeModeChanged()
{
    SizeMode(GlobalHelper::isCompactModeLTK() ? 1 : 0);
}

void MainWindow_ZVR::resizeEvent(QResizeEvent* event)
{
    LMainWindow::resizeEvent(event);
    // Every resize records the current title bar size as the reference for the next size mode
    // change.
    SizeNowtitlebar = titlebar()->size();
    std::printf("w=%d h=%d\n", SizeNowtitlebar.width(), SizeNowtitlebar.height());
    std::fflush(stdout);
    if (GlobalHelper::isCompactModeLTK()) {
        nMode = 1;
        ScanForm_ZVR::ScanFormZVRMode = 1;
        DeviceManagerForm_ZVR::DeviceMode = 1;
        // Adding the compact loss to the recorded height makes SizeMode(1) see the title bar as
        // exactly 10 pixels lower. With an unchanged width that gives dh 10 and dw 0, whatever the
        // earlier size was.
        SizeNowtitlebar.rheight() += kCompactTitlebarLoss;
        deviceManagerWindow->SizeMode(1);
        SizeMode(1);
    }
}

void MainWindow_ZVR::slotToolTip(int msgType, QString txt, bool bIsTrue)
{
    // The toolkit's messages only hide themselves: the one shown before goes now.
    if (floatMsg) {
        // A message still held is hidden and deleted at once, so only one floating message is
        // shown at a time.
        floatMsg->hide();
        delete floatMsg.data();
    }
    if (!msgManager) {
        // The toolkit's message manager is looked up on first use and kept.
        msgManager = LMessageManager::instance();
    }
    floatMsg = new LFloatingMessage(LFloatingMessage::TransientType, this);
    floatMsg->setObjectName(QStringLiteral("_l_message_float_lumetra_music"));
    floatMsg->setBlurBackgroundEnabled(true);
    floatMsg->setMessage(txt);
    floatMsg->setIcon(
        QIcon::fromTheme(msgType == 0 ? QStringLiteral("notify_success") : QStringLiteral("icon_warning")));
    // Messages flagged with bIsTrue stay 5 seconds, others 4.
    floatMsg->setDuration(bIsTrue ? 5000 : 4000);
    // It lies over the page's buttons for seconds: a click goes through to them.
    floatMsg->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A message that runs its time out deletes itself after closing.
    connect(floatMsg, &LFloatingMessage::messageClosed, floatMsg, &QObject::deleteLater);
    msgManager->setContentMargins(this, QMargins(0, 0, 0, 20));
    msgManager->sendMessage(this, floatMsg);
}

// Example: showCount -1 adds one to the badge, 3 adds three, and isShow false resets the count to
// 0.
void MainWindow_ZVR::slotShowBubblelTip(bool isShow, int showCount)
{
    if (!isShow) {
        nBubblelCount = 0;
    } else if (showCount == -1) {
        ++nBubblelCount;
    } else {
        nBubblelCount += showCount;
    }
    tipButton->setText(QString::number(nBubblelCount));
    tipButton->show();
    // Raised again so the badge stays above the tab box it overlaps.
    tipButton->raise();
}

void MainWindow_ZVR::slotMenuSetButtonClicked()
{
    // A new settings window is created for each menu click, parented to this window, in the
    // current size mode.
    auto* setWindow = new SetWindow_ZVR(this);
    setWindow->SizeMode(nMode);
    // Centres the settings window on the main window's geometry.
    setWindow->move(geometry().center() - setWindow->rect().center());
    setWindow->showWin();
    // When the settings close, the file list re-initializes its folder watch and, through
    // slotSetWindowClosed, reloads.
    connect(setWindow, &SetWindow_ZVR::signalSetWindowClosed, fileListWindow,
            &FileListForm_ZVR::initFileSystemWater, Qt::UniqueConnection);
    connect(setWindow, &SetWindow_ZVR::signalSetWindowClosed, this, &MainWindow_ZVR::slotSetWindowClosed,
            Qt::UniqueConnection);
}

void MainWindow_ZVR::slotSetWindowClosed()
{
    qCDebug(lcMainWindow) << "set window closed";
    emit signalRefreshFileList();
}

void MainWindow_ZVR::slotDoScan(DeviceInfoData currentDeviceInfo)
{
    // The window only forwards scan and merge requests to their coordinators, which report back
    // through the signals connected in initConnection.
    m_scan->slotDoScan(currentDeviceInfo);
}

void MainWindow_ZVR::slotMergePDF(QList<QByteArray> paths)
{
    m_merge->slotMergePDF(paths);
}

void MainWindow_ZVR::slotMergeOFD(QList<QByteArray> paths)
{
    m_merge->slotMergeOFD(paths);
}

void MainWindow_ZVR::stopJobs()
{
    // Stops the merge, discovery and scan coordinators, in that order.
    m_merge->stopAll();
    m_discovery->stopAll();
    m_scan->stopAll();
}

bool MainWindow_ZVR::hasRunningJobs() const
{
    // A scanner still in use counts as a running job, even after its scan has ended.
    return m_scan->isUsingScanner() || m_discovery->hasRunningJobs() || m_merge->hasRunningJobs();
}

// With jobs running the close is refused. The first refusal begins the ending, and each refusal
// announces what remains. Once nothing runs the window accepts, stops the timer, announces an
// empty list and emits signalClosed.
void MainWindow_ZVR::closeEvent(QCloseEvent* event)
{
    // The SDK is released only on the first close request, not on the later ones closeLater makes.
    if (!m_bEnding && prePageIndex == ScanPage) {
        emit signalUnInitSDK();
    }
    if (hasRunningJobs()) {
        if (!m_bEnding) {
            beginEnding();
        }
        announceEnding();
        event->ignore();
        return;
    }
    stopJobs();
    event->accept();
    m_bClosed = true;
    m_endingTasksTimer.stop();
    // m_bClosed is already set, so an empty task list is announced.
    announceEnding();
    emit signalClosed();
}

void MainWindow_ZVR::beginEnding()
{
    // The window goes at once; a feeder batch ends after the page being
    // acquired and the scanner is closed, a discovery's workers are let go, a
    // merge finishes and publishes its document, then the window closes for
    // good. The GUI thread waits on none of them: a device may never answer,
    // and then the watch ends the program.
    m_bEnding = true;
    // The window disappears at once although the close itself is still refused.
    hide();
    qCDebug(lcMainWindow) << "closing once the jobs have ended";
    m_scan->stopAfterPage();
    m_discovery->letGo();
    m_merge->letFinish();
    // The discovery's and scanner gate's ends each ask for a close. Any of them may fire first,
    // since closeLater's guard makes extra requests harmless.
    connect(m_discovery, &DeviceDiscoveryCoordinator::signalJobsEnded, this, &MainWindow_ZVR::closeLater,
            Qt::UniqueConnection);
    // Runs once the scanner job gate is free again, the point at which a scanner has been closed.
    ScannerJobGate::instance()->whenFree(this, [this]() { closeLater(); });
    m_answerWatch->start();
    // The timer repeats announceEnding every 200 ms until the final close stops it.
    m_endingTasksTimer.start();
}

// Queued, so close() never runs inside the closeEvent or signal that asked for it. If jobs still
// run, that close is refused again and the next job's end asks once more.
void MainWindow_ZVR::closeLater()
{
    // Not from inside the close that began the ending; the window closes for
    // good once nothing uses a device any more, or waits for the next end.
    // Each job's end asks for it; once the window has closed, none does.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // After the final close m_bClosed is set, so later job ends change nothing.
            if (m_bEnding && !m_bClosed) {
                close();
            }
        },
        Qt::QueuedConnection);
}

QStringList MainWindow_ZVR::endingTasks() const
{
    QList<ClosingInstanceNotice::Task> tasks;
    // A running scan is listed as a page scan. A held gate is listed as the scanner's close only
    // when no scan runs and no device search runs; with a search running, only the search is
    // listed.
    if (m_scan->isScanning()) {
        tasks << ClosingInstanceNotice::PageScan;
    } else if (ScannerJobGate::instance()->isHeld() && !m_discovery->hasRunningJobs()) {
        // The scan has ended; its worker still closes the scanner.
        tasks << ClosingInstanceNotice::ScannerClose;
    }
    if (m_discovery->hasRunningJobs()) {
        tasks << ClosingInstanceNotice::DeviceSearch;
    }
    if (m_merge->isPDFMergeRunning()) {
        tasks << ClosingInstanceNotice::PdfMerge;
    }
    if (m_merge->isOFDMergeRunning()) {
        tasks << ClosingInstanceNotice::OfdMerge;
    }
    // The collected tasks are turned into display names by ClosingInstanceNotice.
    return ClosingInstanceNotice::taskNames(tasks);
}

void MainWindow_ZVR::announceEnding()
{
    auto* app = qobject_cast<LApplication*>(QCoreApplication::instance());
    // Once closed, the list is empty, which ends the notice.
    const QStringList tasks = m_bClosed ? QStringList() : endingTasks();
    // The toolkit is told again only when the list changed or no ending notice is active yet, so
    // the 200 ms timer does not repeat the same list.
    if (!app || (app->isInstanceClosing() && tasks == m_announcedTasks)) {
        return;
    }
    m_announcedTasks = tasks;
    qCDebug(lcMainWindow) << "still to finish before the program ends:" << tasks;
    app->setInstanceClosing(tasks);
}

bool MainWindow_ZVR::event(QEvent* event)
{
    const bool result = LMainWindow::event(event);
    // m_bPainted ensures signalFirstPaint is emitted for the first paint only.
    if (event->type() == QEvent::Paint && !m_bPainted) {
        m_bPainted = true;
        qCDebug(lcMainWindow) << "first paint";
        emit signalFirstPaint();
    }
    return result;
}
