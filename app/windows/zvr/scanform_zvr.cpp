/*
 * The camera and scanner page: a preview column (live picture, camera tool bar, capture or scan
 * button) and an option column built from the device's parameter file. slotSetDeviceInfo takes a
 * device over and either starts the camera video, whose frames arrive on the camera's thread in
 * ReceiveImage, pass through m_frameMailbox and become the shared _g_image that paintEvent draws,
 * or shows the scanner tip and button. Every option control writes its choice into the device's
 * imgset at once, and GetDevicePar writes the whole column before a scan or capture. A camera
 * capture runs CameraCapture::run in the thread pool under m_captureWatcher; m_deviceSession,
 * bumped whenever a device is taken over or let go, tells captureFinished whether the page still
 * belongs to the capture's camera. A scanner scan is handed on through signalScan and closed by
 * slotScanFinished.
 */
#include "scanform_zvr.h"

#include "helper/globalhelper.h"
#include "windows/zvr/optioncolumn.h"
#include "windows/zvr/previewgeometry.h"
#include "windows/zvr/scanoptiontexts.h"
#include "windows/zvr/scanparameterfile.h"

#include <lapplicationhelper.h>
#include <lbackgroundgroup.h>
#include <lbuttonbox.h>
#include <lbuttonboxbutton.h>
#include <ldialog.h>
#include <lfloatingwidget.h>
#include <lfontsizemanager.h>
#include <lframe.h>
#include <llabel.h>
#include <lslider.h>
#include <lspinner.h>
#include <lsuggestbutton.h>
#include <ltoolbutton.h>

#include <morviksdk.h>

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

// The size mode SizeMode receives on each basic-tab rebuild; any value other than 0 means compact.
int ScanForm_ZVR::ScanFormZVRMode = 0;
// Set by makeOptionRow for each row it builds: 1 makes a slider, anything else a combo box; 3
// stays when the device's values carry no type.
int ScanForm_ZVR::parType = 0;
// The page the camera callback hands frames to; set at the end of construction and cleared in the
// destructor only while it still points at this page.
ScanForm_ZVR* _g_scanForm = nullptr;
// The frame on show, owned by the page: presentFrame replaces it, clearPreviewImage deletes it,
// and a null pointer keeps the capture button off.
QImage* _g_image = nullptr;

namespace {

// Frames log under their own category, so the per-frame warnings can be turned off without
// silencing the page's other messages.
Q_LOGGING_CATEGORY(lcScanPage, "paginor.scanpage")
Q_LOGGING_CATEGORY(lcFrames, "paginor.scanpage.frames")

using optioncolumn::kRowHeight;
using optioncolumn::kRowMargin;
using optioncolumn::kRowWidth;
// Space above and below each title row and around the option column.
constexpr int kTitleMargin = 6;
// After a saved capture, the wait before the controls come back and the finish sound plays.
constexpr int kAfterShotMs = 1000;
// How long a started video may go without a frame before the user hears of it.
constexpr int kNoFrameNoticeMs = 5000;
// The share of its colour the capture button keeps while it is off.
constexpr qreal kDisabledCaptureOpacity = 0.45;

// A run of frames without data is told once, not at the camera's rate.
std::atomic<bool> s_nullFrameTold{false};

// Rounded, borderless tool button backgrounds, one for each theme; setCtrlStyle picks between
// them.
const char* const kToolStyleDark =
    "QToolButton{background-color: rgb(50,50,50);border: none;border-radius: 8px;}";
const char* const kToolStyleLight = "QToolButton{background-color: white;border: none;border-radius: 8px;}";

// Builds the tool icon's resource path: name "zoomin" gives ":/img/camera/zoomin_dark.svg" in the
// dark theme and ":/img/camera/zoomin.svg" in the light one.
QString toolIconPath(const QString& name, bool dark)
{
    return QStringLiteral(":/img/camera/%1%2.svg").arg(name, dark ? QStringLiteral("_dark") : QString());
}

// The accent colour the toolkit draws the page with.
QColor highlightColor(const QWidget* widget)
{
    return LApplicationHelper::instance()->palette(widget).color(QPalette::Highlight);
}

// The camera tool bar: its buttons, 16 pixels apart within a group of tools
// and wider apart between groups, fill the bar's full width where the page has
// room; on a narrow page the gaps give way first, so that the bar and the
// capture button beside it never cover each other.
constexpr int kToolGap = 16;
// Space inside the tool bar to the left of the first tool and to the right of the last.
constexpr int kToolBarMargin = 10;

// Gaps with an Expanding policy separate groups and share whatever width the tools and the
// 16-pixel gaps leave. With the six tools and four small gaps that initUI adds: full size gives
// 390 - 20 - 6*40 - 4*16 = 66, so each of the two group gaps is 33; compact gives 374 - 20 - 6*24
// - 64 = 146, so each is 73. The tool sizes used here must match those applySizes gives the
// buttons.
void fitToolBar(QWidget* bar, QHBoxLayout* layout, bool compact)
{
    const QSize size = compact ? QSize(374, 54) : QSize(390, 70);
    const int tool = compact ? 24 : 40;
    int tools = 0;
    int smallGaps = 0;
    int groupGaps = 0;
    for (int i = 0; i < layout->count(); ++i) {
        if (QSpacerItem* gap = layout->itemAt(i)->spacerItem()) {
            // Spacers are sorted by their horizontal policy; every other item counts as one tool
            // of the mode's size.
            ++(gap->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding ? groupGaps : smallGaps);
        } else {
            ++tools;
        }
    }
    const int free = size.width() - 2 * kToolBarMargin - tools * tool - smallGaps * kToolGap;
    // A group gap is never narrower than a small gap, even when the tools alone already fill the
    // bar.
    const int groupGap = groupGaps > 0 ? std::max(kToolGap, free / groupGaps) : 0;
    for (int i = 0; i < layout->count(); ++i) {
        if (QSpacerItem* gap = layout->itemAt(i)->spacerItem()) {
            const QSizePolicy::Policy policy = gap->sizePolicy().horizontalPolicy();
            // Only the width changes; each spacer keeps its policy, so the next call can still
            // tell the two kinds apart.
            gap->changeSize(policy == QSizePolicy::Expanding ? groupGap : kToolGap, 0, policy,
                            QSizePolicy::Minimum);
        }
    }
    // Without the invalidate the layout would keep the spacer sizes it computed before.
    layout->invalidate();
    bar->setFixedHeight(size.height());
    // A minimum width of 0 lets the page's layout narrow the bar below its target width.
    bar->setMinimumWidth(0);
    bar->setMaximumWidth(size.width());
    // At once, as a fixed size would be; the page's layout narrows it if it must.
    bar->resize(size);
}

// A row takes the size mode's height unless its control needs more.
void setFixedRowSize(QWidget* row, bool compact)
{
    // A null row is skipped: colorModeWidget, for one, is null for a scanner, and the rows are
    // null before the first column is built.
    if (row) {
        row->setFixedSize(kRowWidth, optioncolumn::rowHeight(row, compact));
    }
}

} // namespace

// initUI must come before initConnection, which connects the widgets it creates.
ScanForm_ZVR::ScanForm_ZVR(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScanForm_ZVR"));
    resize(400, 300);
    setWindowTitle(QString());
    initUI();
    initConnection();
    // Single-shot: each video start restarts it through watchForFirstFrame, and it fires
    // tellWhenNoFrameCame once, 5000 ms later.
    m_noFrameTimer = new QTimer(this);
    m_noFrameTimer->setObjectName(QStringLiteral("noFrameNotice"));
    m_noFrameTimer->setSingleShot(true);
    m_noFrameTimer->setInterval(kNoFrameNoticeMs);
    connect(m_noFrameTimer, &QTimer::timeout, this, &ScanForm_ZVR::tellWhenNoFrameCame);
    // The page opens on the live preview until a device is handed over.
    slotShowPage(0);
    // From here on the camera callback delivers its frames to this page.
    _g_scanForm = this;
    basicScanTabBtn->setChecked(true);
    setFocusPolicy(Qt::NoFocus);
}

// Stopping the video first, then waiting for a capture, then dropping the global pointer means
// that neither a callback nor a capture is left running against a page being destroyed.
ScanForm_ZVR::~ScanForm_ZVR()
{
    // The camera's thread reaches the page through _g_scanForm: once the video
    // has stopped no callback runs any more, and the pointer can go.
    if (m_cameraRunning) {
        Cam_SetAutoCrop(0);
        Cam_CameraCaptureStop();
        m_cameraRunning = false;
    }
    // Blocks until a capture in the thread pool has ended.
    m_captureWatcher.waitForFinished();
    if (_g_scanForm == this) {
        _g_scanForm = nullptr;
    }
    // The last frame shown belongs to the page and goes with it.
    clearPreviewImage();
}

// ---------------------------------------------------------------- the shell

void ScanForm_ZVR::initUI()
{
    // Left from right: a 20-pixel band, the preview column, another band, then the scrolling
    // option column.
    auto* pageLayout = new QHBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    // The side bands are plain labels; setCtrlStyle gives them the theme's background colour.
    leftNullLbl = new LLabel(this);
    leftNullLbl->setFixedWidth(20);
    rightNullLbl = new LLabel(this);
    rightNullLbl->setFixedWidth(20);

    auto* previewColumn = new QWidget(this);
    auto* columnLayout = new QGridLayout(previewColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    // Top band: the function tabs stay hidden; the band shows its background.
    tabWidget = new QWidget(previewColumn);
    tabWidget->setFixedHeight(60);
    auto* tabLayout = new QGridLayout(tabWidget);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    // The background label and the tab box share grid cell 0,0, so the box sits centred over the
    // band.
    lblTabBackground = new LLabel(tabWidget);
    tabBox = new LButtonBox(tabWidget);
    tabBox->setFixedSize(200, 36);
    basicScanTabBtn = new LButtonBoxButton(QIcon(QStringLiteral(":/img/scanpage_scan.svg")), QString());
    barcodeScanTabBtn = new LButtonBoxButton(QIcon(QStringLiteral(":/img/scanpage_code.svg")), QString());
    idCardScanTabBtn = new LButtonBoxButton(QIcon(QStringLiteral(":/img/scanpage_id.svg")), QString());
    ocrScanTabBtn = new LButtonBoxButton(QIcon(QStringLiteral(":/img/scanpage_ocr.svg")), QString());
    basicScanTabBtn->setToolTip(tr("Photo"));
    barcodeScanTabBtn->setToolTip(tr("Barcode"));
    idCardScanTabBtn->setToolTip(tr("Certificate"));
    ocrScanTabBtn->setToolTip(tr("OCR"));
    const QList<LButtonBoxButton*> tabs = {basicScanTabBtn, barcodeScanTabBtn, idCardScanTabBtn,
                                           ocrScanTabBtn};
    for (LButtonBoxButton* tab : tabs) {
        tab->setIconSize(QSize(16, 16));
        tab->setFocusPolicy(Qt::NoFocus);
    }
    tabBox->setButtonList(tabs, true);
    tabLayout->addWidget(lblTabBackground, 0, 0);
    tabLayout->addWidget(tabBox, 0, 0, Qt::AlignCenter);
    tabBox->hide();
    for (LButtonBoxButton* tab : tabs) {
        tab->hide();
    }

    // Middle band: the live picture (painted by the page) or the scanner tip.
    previewWidget = new QWidget(previewColumn);
    // Two pages: an empty label whose area paintEvent paints the camera picture over, and the
    // scanner tip; slotShowPage switches between them.
    previewSLayout = new QStackedLayout(previewWidget);
    livePreviewPage = new LLabel(previewWidget);
    previewSLayout->addWidget(livePreviewPage);
    scanTipWidget = new QWidget(previewWidget);
    auto* tipLayout = new QVBoxLayout(scanTipWidget);
    tipLayout->addStretch();
    auto* tipPicture = new LLabel(scanTipWidget);
    tipPicture->setPixmap(QIcon(QStringLiteral(":/img/scanpage_scantip.svg")).pixmap(QSize(240, 180)));
    tipPicture->setAlignment(Qt::AlignCenter);
    tipLayout->addWidget(tipPicture, 0, Qt::AlignCenter);
    // Shown only while a scanner scan runs, which is page 3 of slotShowPage.
    scanningWidget = new QWidget(scanTipWidget);
    auto* scanningLayout = new QHBoxLayout(scanningWidget);
    scanningLayout->addStretch();
    scanningLayout->addWidget(new LLabel(tr("Scanning..."), scanningWidget));
    auto* spinner = new LSpinner(scanningWidget);
    spinner->setFixedSize(16, 16);
    spinner->start();
    spinner->show();
    scanningLayout->addWidget(spinner);
    scanningLayout->addStretch();
    tipLayout->addWidget(scanningWidget, 0, Qt::AlignCenter);
    tipLayout->addStretch();
    previewSLayout->addWidget(scanTipWidget);

    // Bottom band: the camera tool bar and the two action buttons.
    bottomWidget = new QWidget(previewColumn);
    bottomWidget->setFixedHeight(90);
    auto* bottomLayout = new QGridLayout(bottomWidget);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    lblBottomBackground = new LLabel(bottomWidget);
    // The tool bar and the two action buttons sit centred between stretches, 30 pixels apart.
    auto* bar = new QWidget(bottomWidget);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(30);

    toolBarWidget = new LFloatingWidget(bar);
    toolBarWidget->setBlurBackgroundEnabled(false);
    toolBarWidget->setFocusPolicy(Qt::NoFocus);
    toolBarHLayout = new QHBoxLayout(toolBarWidget);
    toolBarHLayout->setContentsMargins(kToolBarMargin, 0, kToolBarMargin, 0);
    toolBarHLayout->setSpacing(0);
    // Each tool sends its events through this page's eventFilter, which tints the icon while the
    // button is held.
    auto makeTool = [this](const QString& name) {
        auto* button = new LToolButton(toolBarWidget);
        button->setObjectName(name);
        button->setFixedSize(40, 40);
        button->setIconSize(QSize(16, 16));
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
        return button;
    };
    oneToOneBtn = makeTool(QStringLiteral("oneToOneBtn"));
    zoomInBtn = makeTool(QStringLiteral("zoomInBtn"));
    zoomOutBtn = makeTool(QStringLiteral("zoomOutBtn"));
    rotateLeftBtn = makeTool(QStringLiteral("rotateLeftBtn"));
    rotateRightBtn = makeTool(QStringLiteral("rotateRightBtn"));
    cropCutBtn = makeTool(QStringLiteral("cropCutBtn"));
    oneToOneBtn->setToolTip(tr("Fit"));
    zoomInBtn->setToolTip(tr("Zoom in"));
    zoomOutBtn->setToolTip(tr("Zoom out"));
    rotateLeftBtn->setToolTip(tr("Rotate left"));
    rotateRightBtn->setToolTip(tr("Rotate right"));
    cropCutBtn->setToolTip(tr("Crop"));
    // Small gaps are Preferred and group gaps Expanding; fitToolBar tells them apart only by this
    // policy.
    auto addGap = [this](QSizePolicy::Policy policy) {
        toolBarHLayout->addSpacerItem(new QSpacerItem(0, 0, policy, QSizePolicy::Minimum));
    };
    // Three groups: fit and the two zooms, the two rotations, then crop.
    toolBarHLayout->addWidget(oneToOneBtn);
    addGap(QSizePolicy::Preferred);
    toolBarHLayout->addWidget(zoomInBtn);
    addGap(QSizePolicy::Preferred);
    toolBarHLayout->addWidget(zoomOutBtn);
    addGap(QSizePolicy::Expanding);
    toolBarHLayout->addWidget(rotateLeftBtn);
    addGap(QSizePolicy::Preferred);
    toolBarHLayout->addWidget(rotateRightBtn);
    addGap(QSizePolicy::Expanding);
    toolBarHLayout->addWidget(cropCutBtn);
    // Full size for now; applySizes fits the bar again for the size mode.
    fitToolBar(toolBarWidget, toolBarHLayout, false);

    scan_CameraBtn = new LSuggestButton(bar);
    scan_CameraBtn->setFocusPolicy(Qt::NoFocus);
    scan_CameraBtn->setFixedSize(80, 60);
    scan_CameraBtn->setIcon(QIcon(QStringLiteral(":/img/title/scan_new.svg")));
    scan_CameraBtn->setIconSize(QSize(31, 25));
    scan_CameraBtn->installEventFilter(this);
    // The highlight's name is remembered so that eventFilter restyles the button only when the
    // accent colour actually changes.
    const QColor highlight = highlightColor(this);
    scan_CameraBtnColor = highlight.toRgb().name();
    applyCaptureButtonStyle(highlight);

    // Hidden until a scanner is handed over; slotSetDeviceInfo shows one action button or the
    // other.
    scan_ScannerBtn = new QPushButton(tr("Scan"), bar);
    scan_ScannerBtn->setFixedSize(300, 36);
    scan_ScannerBtn->hide();

    barLayout->addStretch();
    barLayout->addWidget(toolBarWidget);
    barLayout->addWidget(scan_CameraBtn);
    barLayout->addWidget(scan_ScannerBtn);
    barLayout->addStretch();
    bottomLayout->addWidget(lblBottomBackground, 0, 0);
    bottomLayout->addWidget(bar, 0, 0, Qt::AlignCenter);

    columnLayout->addWidget(tabWidget, 0, 0);
    columnLayout->addWidget(previewWidget, 1, 0);
    columnLayout->addWidget(bottomWidget, 2, 0);

    // The option column scrolls when a device offers more rows than fit.
    auto* scrollArea = new QScrollArea(this);
    // The option column is a fixed 260 pixels wide; only vertical scrolling is offered.
    scrollArea->setFixedWidth(260);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* scrollFrame = new LFrame(scrollArea);
    scrollFrame->setFrameRounded(false);
    scrollFrame->setFrameShape(QFrame::NoFrame);
    auto* frameLayout = new QVBoxLayout(scrollFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    // Holds the option rows; rebuildColumn empties and refills parVLayout whenever the device or
    // its scan mode changes.
    rightParWidget = new QWidget(scrollFrame);
    parVLayout = new QVBoxLayout(rightParWidget);
    parVLayout->setSpacing(1);
    {
        // The sides as the style has them; little above and below, so that
        // the test scanner's whole column fits the default window.
        const QMargins sides = parVLayout->contentsMargins();
        // Keeps the side margins the style gives and replaces only the top and bottom.
        parVLayout->setContentsMargins(sides.left(), kTitleMargin, sides.right(), kTitleMargin);
    }
    frameLayout->addWidget(rightParWidget);
    scrollArea->setWidget(scrollFrame);

    pageLayout->addWidget(leftNullLbl);
    pageLayout->addWidget(previewColumn);
    pageLayout->addWidget(rightNullLbl);
    pageLayout->addWidget(scrollArea);
}

// The basic tab is not connected here; slotSetDeviceInfo calls slotBasicScanTabBtnClicked
// directly. Both action buttons share one slot, which chooses scan or capture by the device type.
void ScanForm_ZVR::initConnection()
{
    connect(barcodeScanTabBtn, &QPushButton::clicked, this, &ScanForm_ZVR::slotBarcodeScanTabBtnClicked);
    connect(idCardScanTabBtn, &QPushButton::clicked, this, &ScanForm_ZVR::slotIDCardScanTabBtnClicked);
    connect(ocrScanTabBtn, &QPushButton::clicked, this, &ScanForm_ZVR::slotOCRScanTabBtnClicked);
    connect(oneToOneBtn, &QToolButton::clicked, this, &ScanForm_ZVR::slotOneToOneBtnClicked);
    connect(zoomInBtn, &QToolButton::clicked, this, &ScanForm_ZVR::slotZoomInBtnClicked);
    connect(zoomOutBtn, &QToolButton::clicked, this, &ScanForm_ZVR::slotZoomOutBtnClicked);
    connect(rotateLeftBtn, &QToolButton::clicked, this, &ScanForm_ZVR::slotRotateLeftBtnClicked);
    connect(rotateRightBtn, &QToolButton::clicked, this, &ScanForm_ZVR::slotRotateRightBtnClicked);
    connect(cropCutBtn, &QToolButton::clicked, this, &ScanForm_ZVR::slotCropCutBtnClicked);
    connect(scan_CameraBtn, &QPushButton::clicked, this, &ScanForm_ZVR::slotScanBtnClicked);
    connect(scan_ScannerBtn, &QPushButton::clicked, this, &ScanForm_ZVR::slotScanBtnClicked);
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::themeTypeChanged, this,
            &ScanForm_ZVR::slotThemeTypeChanged);
    // The watcher signals on this page's thread, so captureFinished may touch widgets.
    connect(&m_captureWatcher, &QFutureWatcher<CameraCapture::Outcome>::finished, this,
            &ScanForm_ZVR::captureFinished);
}

// Pages 2 and 3 show the scanner tip, 3 adding the scanning spinner; any other index shows the
// live preview.
void ScanForm_ZVR::slotShowPage(int pageIndex)
{
    if (pageIndex == 2 || pageIndex == 3) {
        previewSLayout->setCurrentWidget(scanTipWidget);
        scanningWidget->setVisible(pageIndex == 3);
        return;
    }
    previewSLayout->setCurrentWidget(livePreviewPage);
}

bool ScanForm_ZVR::isDarkType() const
{
    return LGuiApplicationHelper::instance()->themeType() == LGuiApplicationHelper::DarkType;
}

// Called on every basic-tab rebuild with ScanFormZVRMode.
void ScanForm_ZVR::SizeMode(int Mode)
{
    // UniqueConnection keeps the repeated calls from stacking connections, which would otherwise
    // run slotSizeModeChanged once per rebuild on every mode change.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &ScanForm_ZVR::slotSizeModeChanged, Qt::UniqueConnection);
    std::printf("%s\n", Mode != 0 ? "SizeMode 紧凑模式" : "SizeMode 非紧凑模式");
    // For a camera in compact mode this only prints one line per option row; the sizes come from
    // applySizes.
    if (Mode != 0 && currentDeviceInfo.type == 1) {
        for (int i = 0; i < vecsonParWidget.size(); ++i) {
            std::printf("拍摄仪\n");
        }
    }
    std::fflush(stdout);
    applySizes(Mode != 0);
}

// The mode is read back from GlobalHelper rather than from the signal, so both entry points apply
// the same test.
void ScanForm_ZVR::slotSizeModeChanged()
{
    const bool compact = GlobalHelper::isCompactModeLTK();
    std::printf("%s\n", compact ? "紧凑模式" : "非紧凑模式");
    std::fflush(stdout);
    applySizes(compact);
}

// Must run after the column is built, because it resizes the rows rebuildColumn made and reads
// vecsonParWidget.
void ScanForm_ZVR::applySizes(bool compact)
{
    // The labels' font follows the size mode.
    optioncolumn::align(rightParWidget);
    // A camera also has the colour mode row; a scanner leaves it null.
    setFixedRowSize(formatWidget, compact);
    if (currentDeviceInfo.type == 1) {
        setFixedRowSize(colorModeWidget, compact);
    }
    for (int i = 0; i < vecsonParWidget.size(); ++i) {
        // A scanner's later rows keep their build sizes: a range row grows
        // with its tick labels.
        if (currentDeviceInfo.type == 1 || i == 0) {
            setFixedRowSize(vecsonParWidget.at(i), compact);
        }
    }
    setFixedRowSize(mulCuttWidget, compact);
    setFixedRowSize(singleCutWidget, compact);
    setFixedRowSize(noCutWidget, compact);
    setFixedRowSize(processWidget, compact);
    setFixedRowSize(repairWidget, compact);
    // 40 or 24 pixels, the same tool size fitToolBar uses for this mode, so its gap arithmetic
    // matches the buttons.
    const int tool = compact ? 24 : 40;
    for (LToolButton* button :
         {oneToOneBtn, zoomInBtn, zoomOutBtn, rotateLeftBtn, rotateRightBtn, cropCutBtn}) {
        button->setFixedSize(tool, tool);
    }
    scan_ScannerBtn->setFixedSize(300, compact ? 24 : 36);
    scan_CameraBtn->setFixedSize(compact ? QSize(60, 44) : QSize(80, 60));
    fitToolBar(toolBarWidget, toolBarHLayout, compact);
    // In compact mode the tab icons keep whatever size they already have.
    tabBox->setFixedSize(200, compact ? 24 : 36);
    if (!compact) {
        for (LButtonBoxButton* tab : {basicScanTabBtn, barcodeScanTabBtn, idCardScanTabBtn, ocrScanTabBtn}) {
            tab->setIconSize(QSize(16, 16));
        }
    }
}

// Stores the function mode in nScanModel; for a camera GetDevicePar writes nothing unless this is
// 0. The three other tabs are switched off whatever index is passed.
void ScanForm_ZVR::setFunTabBtnStyle(int index)
{
    nScanModel = index;
    basicScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_scan.svg")));
    barcodeScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_code.svg")));
    idCardScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_id.svg")));
    ocrScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_ocr.svg")));
    barcodeScanTabBtn->setEnabled(false);
    idCardScanTabBtn->setEnabled(false);
    ocrScanTabBtn->setEnabled(false);
    basicScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_scan_light.svg")));
}

// The three function-tab slots only pass their mode index to setFunTabBtnStyle.
void ScanForm_ZVR::slotBarcodeScanTabBtnClicked()
{
    setFunTabBtnStyle(1);
}

void ScanForm_ZVR::slotIDCardScanTabBtnClicked()
{
    setFunTabBtnStyle(2);
}

void ScanForm_ZVR::slotOCRScanTabBtnClicked()
{
    setFunTabBtnStyle(3);
}

void ScanForm_ZVR::setCtrlStyle()
{
    // Tool icons, tab icons, band colours and tool button styles all follow the current theme;
    // called on every device hand-over, basic-tab rebuild and theme change.
    const bool dark = isDarkType();
    oneToOneBtn->setIcon(QIcon(toolIconPath(QStringLiteral("1t1"), dark)));
    zoomInBtn->setIcon(QIcon(toolIconPath(QStringLiteral("zoomin"), dark)));
    zoomOutBtn->setIcon(QIcon(toolIconPath(QStringLiteral("zoomout"), dark)));
    rotateLeftBtn->setIcon(QIcon(toolIconPath(QStringLiteral("rotateleft"), dark)));
    rotateRightBtn->setIcon(QIcon(toolIconPath(QStringLiteral("rotateright"), dark)));
    cropCutBtn->setIcon(QIcon(toolIconPath(QStringLiteral("cut"), dark)));
    const QString night = dark ? QStringLiteral("_night") : QString();
    basicScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_scan%1.svg").arg(night)));
    basicScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_scan_light.svg")));
    barcodeScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_code%1.svg").arg(night)));
    idCardScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_id%1.svg").arg(night)));
    ocrScanTabBtn->setIcon(QIcon(QStringLiteral(":/img/scanpage_ocr%1.svg").arg(night)));
    const QString band = dark ? QStringLiteral("background-color:rgb(38,38,38);")
                              : QStringLiteral("background-color:rgb(249,249,249);");
    // The side bands, the bottom band and the tab band share one colour, so the preview appears
    // framed in a single shade.
    leftNullLbl->setStyleSheet(band);
    rightNullLbl->setStyleSheet(band);
    lblBottomBackground->setStyleSheet(band);
    lblTabBackground->setStyleSheet(QStringLiteral("QLabel{%1}").arg(band));
    const QString toolStyle = QLatin1String(dark ? kToolStyleDark : kToolStyleLight);
    for (LToolButton* button :
         {oneToOneBtn, zoomInBtn, zoomOutBtn, rotateLeftBtn, rotateRightBtn, cropCutBtn}) {
        button->setStyleSheet(toolStyle);
    }
}

void ScanForm_ZVR::slotThemeTypeChanged(LGuiApplicationHelper::ColorType themeType)
{
    // The new theme type is read again inside setCtrlStyle through isDarkType.
    Q_UNUSED(themeType)
    setCtrlStyle();
}

void ScanForm_ZVR::applyCaptureButtonStyle(const QColor& highlight)
{
    // Hover and pressed colours are the highlight adjusted by LGuiApplicationHelper::adjustColor;
    // the plain state uses the highlight unchanged.
    const QColor hover = LGuiApplicationHelper::adjustColor(highlight, 0, 0, 10, 0, 0, 0, 0);
    const QColor pressed = LGuiApplicationHelper::adjustColor(highlight, 0, 0, -20, 0, 0, 0, 0);
    // The button is off until the camera's first frame: it must look off, as
    // the toolkit's own recommended buttons do (their colour, faded).
    const QColor off = highlight.toRgb();
    // The disabled state keeps the highlight's RGB and scales its alpha: an opaque highlight
    // (alpha 255) becomes qRound(255 * 0.45) = 115.
    scan_CameraBtn->setStyleSheet(
        QStringLiteral("QPushButton{border-radius:18px;padding:2px 4px;background-color:%1;}"
                       "QPushButton:hover{background-color:%2;}QPushButton:pressed{background-color:%3;}"
                       "QPushButton:disabled{background-color:rgba(%4,%5,%6,%7);}")
            .arg(highlight.toRgb().name(), hover.toRgb().name(), pressed.toRgb().name())
            .arg(off.red())
            .arg(off.green())
            .arg(off.blue())
            .arg(qRound(off.alpha() * kDisabledCaptureOpacity)));
}

// Modal and centred on the page; exec runs a nested event loop, so queued frames and signals can
// be handled while the dialog is open, and the dialog is deleted once it closes.
void ScanForm_ZVR::showWarningDialog(const QString& message)
{
    auto* dialog = new LDialog(this);
    dialog->setWindowTitle(tr(" "));
    dialog->setIcon(QIcon(QStringLiteral(":/img/dialogWarnIcon.svg")));
    dialog->setMessage(message);
    dialog->addButton(tr("OK"), true, LDialog::ButtonWarning);
    const QPoint centre = mapToGlobal(rect().center());
    dialog->move(centre - dialog->rect().center());
    dialog->exec();
    delete dialog;
}

// ---------------------------------------------------------------- hand-over

void ScanForm_ZVR::slotSetDeviceInfo(DeviceInfoData device)
{
    if (device.status != 0) {
        slotOpenScannerErrorToClose_EnableScanBtn();
        return;
    }
    // Any capture still running for the previous device now finds its session stale in
    // captureFinished and leaves the page alone.
    ++m_deviceSession;
    // A device taken over replaces the camera a capture still holds.
    m_releaseAfterCapture = false;
    m_previewPaused = false;
    currentDeviceInfo = device;
    // Type 1 is a camera and gets the tool bar and capture button; any other type is treated as a
    // scanner.
    if (currentDeviceInfo.type == 1) {
        toolBarWidget->show();
        scan_CameraBtn->show();
        scan_ScannerBtn->hide();
        slotShowPage(0);
        initCameraSDK();
    } else {
        toolBarWidget->hide();
        scan_CameraBtn->hide();
        scan_ScannerBtn->show();
        slotShowPage(2);
        initScannerSDK();
    }
    setCtrlStyle();
    // Builds the option column for the new device and applies its sizes.
    slotBasicScanTabBtnClicked();
}

void ScanForm_ZVR::slotOpenScannerErrorToClose_EnableScanBtn()
{
    // The scanner button stays off until a new device is handed over, since the page goes back to
    // the device list.
    scan_ScannerBtn->setEnabled(false);
    showWarningDialog(tr("The scanner is not connected, please select another one"));
    emit signalBackToDeviceList();
}

// Starts the video for the camera just handed over, at the last chosen resolution, or else the
// last one the file lists.
void ScanForm_ZVR::initCameraSDK()
{
    const ScanParameterFile file(currentDeviceInfo.config);
    const QStringList resolutions = file.baseValues(QStringLiteral("resolution"));
    const QStringList formats = file.baseValues(QStringLiteral("format"));
    qCWarning(lcScanPage) << "format=" << formats;
    // The video is only started for a camera that lists MJPG among its formats; otherwise the
    // window is brought forward with a notice and nothing starts.
    if (!formats.contains(QStringLiteral("MJPG"))) {
        emit signalShowMainWindow();
        emit signalShowToolTip(1, tr("Unable to scan with the unsupported device"), true);
        return;
    }
    QString res;
    if (file.hasImgset()) {
        res = file.imgset(QStringLiteral("resolution"));
        const QString format = file.imgset(QStringLiteral("format"));
        qCWarning(lcScanPage) << "参数：resolution上一次选中：" << res << ",format上一次选中：" << format;
    }
    if (res.isEmpty() && !resolutions.isEmpty()) {
        res = resolutions.last();
    }
    const QSize size = ScanParameterFile::parseResolution(res);
    qCWarning(lcScanPage) << "视频尺寸：" << size.width() << " * " << size.height();

    const long camera = currentDeviceInfo.index;
    Cam_SetCameraFormat(camera, 0);
    Cam_SetCameraResolution(camera, size.width(), size.height());
    // A new video logs its first null frame again.
    s_nullFrameTold = false;
    const long r = Cam_CameraCaptureStart(camera, &ScanForm_ZVR::ReceiveImage);
    // A camera that cannot be opened is let go, and the page returns to the device list after the
    // dialog, which shows error 7.
    if (r == MORVIK_FAILED || r == MORVIK_CANNOT_OPEN) {
        showWarningDialog(QStringLiteral("%1%2").arg(tr("Scan failed, error:")).arg(7));
        slotUnInitSDK();
        emit signalBackToDeviceList();
        return;
    }
    // Any other failure keeps the page and shows the code in a notice, with the preview left
    // empty.
    if (r != MORVIK_OK) {
        qCWarning(lcScanPage) << "扫描失败,失败代码:" << r;
        emit signalShowToolTip(1, QStringLiteral("%1%2").arg(tr("Scan failed, error:")).arg(r), false);
        clearPreviewImage();
        update();
        return;
    }
    // Set only once the start succeeds; presentFrame drops every frame while it is false.
    m_cameraRunning = true;
    watchForFirstFrame();
    // The capture button waits for presentFrame to see a real frame.
    scan_CameraBtn->setEnabled(false);
    toolBarWidget->setEnabled(true);
}

// Remembers how many frames had been shown when this video started; tellWhenNoFrameCame compares
// against it.
void ScanForm_ZVR::watchForFirstFrame()
{
    m_framesAtVideoStart = m_presentedFrames;
    m_noFrameTimer->start();
}

void ScanForm_ZVR::tellWhenNoFrameCame()
{
    // Silent when the video has stopped or any frame arrived since the start; the single-shot
    // timer makes this at most one notice per start.
    if (!m_cameraRunning || m_presentedFrames != m_framesAtVideoStart) {
        return;
    }
    qCWarning(lcScanPage) << "no camera frame came within" << kNoFrameNoticeMs << "ms of the video's start";
    emit signalShowToolTip(1, tr("The camera sends no picture: check its cable and choose it again."), true);
}

// A scanner has no video: the button is enabled and any camera picture left over is dropped.
void ScanForm_ZVR::initScannerSDK()
{
    scan_ScannerBtn->setEnabled(true);
    clearPreviewImage();
}

// Rebuilds the column at the scan-mode index stored under "Index" (0 when the device has no file
// yet), then applies styles and sizes.
void ScanForm_ZVR::slotBasicScanTabBtnClicked()
{
    setFunTabBtnStyle(0);
    const ScanParameterFile file(currentDeviceInfo.config);
    const bool known = file.exists();
    rebuildColumn(known ? file.imgsetInt(QStringLiteral("Index")) : 0);
    if (!known) {
        // A device nothing was stored for starts from the defaults, written
        // into its own file, never from the previous device's choices.
        GetDevicePar(0);
    }
    setCtrlStyle();
    std::printf("*********************************\nScanFormZVRMode=%d\n*********************************\n",
                ScanFormZVRMode);
    std::fflush(stdout);
    SizeMode(ScanFormZVRMode);
}

// m_columnConfig is set before the controls are made, so the writes their signals trigger during
// the build are accepted by GetDevicePar.
void ScanForm_ZVR::rebuildColumn(int index)
{
    clearParLayout();
    m_columnConfig = currentDeviceInfo.config;
    initDeviceParSetUI(index);
    initCropCutUI();
    initImageProcessUI();
    optioncolumn::align(rightParWidget);
    // The trailing stretch keeps the rows packed at the top when the column is shorter than the
    // page.
    parVLayout->addStretch();
}

// ---------------------------------------------------------------- option column

void ScanForm_ZVR::clearParLayout()
{
    // Removes items of every kind; a spacer such as the previous trailing stretch is deleted with
    // its item.
    while (QLayoutItem* item = parVLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The rebuild may run inside a signal of one of these controls:
            // they go once that signal has returned.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // The list held rows that are now going, and is refilled by initDeviceParSetUI.
    vecsonParWidget.clear();
    // The frame on show is dropped with the old column; a running camera shows the next one.
    clearPreviewImage();
    update();
}

// A heading row; vertical or horizontal only changes the box the label sits in.
QWidget* ScanForm_ZVR::makeTitleRow(const QString& text, bool vertical)
{
    auto* row = new QWidget(rightParWidget);
    row->setFixedWidth(kRowWidth);
    QBoxLayout* layout = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(row))
                                  : static_cast<QBoxLayout*>(new QHBoxLayout(row));
    layout->setSpacing(0);
    // Tight above and below: the test scanner's whole column fits the
    // default window in every language.
    layout->setContentsMargins(kRowMargin, kTitleMargin, kRowMargin, kTitleMargin);
    auto* label = new LLabel(text, row);
    LFontSizeManager::instance()->bind(label, LFontSizeManager::T5, 450);
    layout->addWidget(label, 0, Qt::AlignTop);
    return row;
}

// Builds a label-and-control row through optioncolumn::makeRow; a null control gives a row with
// the label alone.
QWidget* ScanForm_ZVR::makeLabelledRow(const QString& label, QWidget* control)
{
    return optioncolumn::makeRow(label, control, rightParWidget);
}

// For a scanner the first listed value is the option's type when the key has more than one, and it
// is removed in every case. Values ["1","0,100,1"] give type 1 and a range; ["2","A4","A5"] give
// type 2 and a box with A4 and A5. A camera keeps type 3 and lists all its values.
QWidget* ScanForm_ZVR::makeOptionRow(const QString& key, const QString& label, bool isScanner)
{
    const ScanParameterFile file(currentDeviceInfo.config);
    QStringList values = file.baseValues(key);
    parType = 3;
    if (isScanner) {
        if (values.size() > 1) {
            parType = ScanParameterFile::toInt(values.first());
        }
        if (!values.isEmpty()) {
            values.removeFirst();
        }
    }

    const QString saved = file.imgset(key);
    if (parType == 1) {
        const QStringList range = values.isEmpty() ? QStringList() : values.first().split(QLatin1Char(','));
        if (range.size() < 2) {
            // Only a hand-edited file holds such a range; the row shows the
            // option without offering a value to send.
            qCWarning(lcScanPage) << "the range of" << key << "is not minimum, maximum, step:" << values;
            return makeLabelledRow(label, nullptr);
        }
        const int minimum = ScanParameterFile::toInt(range.at(0));
        const int maximum = ScanParameterFile::toInt(range.at(1));
        // The third range entry is used only as the start value when nothing is saved: "0,100,5"
        // with no saved value starts the slider at 5.
        const int quant = range.size() > 2 ? ScanParameterFile::toInt(range.at(2)) : 0;
        auto* slider = new LSlider(Qt::Horizontal, rightParWidget);
        slider->setObjectName(key);
        std::printf("最小值=%d\n最大值=%d\n", minimum, maximum);
        std::fflush(stdout);
        slider->setMinimum(minimum);
        slider->setMaximum(maximum);
        slider->setPageStep(1);
        slider->setBelowTicks({QString::number(minimum), QStringLiteral(" "), QStringLiteral(" "),
                               QStringLiteral(" "), QString::number(maximum)});
        slider->setTipValue(QString::number(slider->value()));
        // Connected before setValue, so a change of value is written through
        // slotSliderValueChanged.
        connect(slider, &LSlider::valueChanged, this, &ScanForm_ZVR::slotSliderValueChanged);
        // The slider clamps the value to its range: a saved 150 on a 0 to 100 slider becomes 100.
        slider->setValue(saved.isEmpty() ? quant : ScanParameterFile::toInt(saved));
        // What the slider shows is what the scan sends.
        if (file.imgset(key) != QString::number(slider->value())) {
            file.writeImgset(key, QString::number(slider->value()));
        }
        slider->setTipValue(QString::number(slider->value()));
        return makeLabelledRow(label, slider);
    }

    // Parented to the page for now; the row's layout reparents it.
    auto* box = new QComboBox(this);
    box->setObjectName(key);
    for (const QString& value : qAsConst(values)) {
        box->addItem(ScanOptionTexts::displayText(value));
    }
    // The open list is as wide as its longest entry, and the box names its
    // whole value on hover.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + kRowMargin * 2);
    connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);
    // A saved value is matched first among the raw values, then by its display text; with neither
    // match the first entry is chosen.
    int selected = values.indexOf(saved);
    if (selected < 0) {
        selected = box->findText(ScanOptionTexts::displayText(saved), Qt::MatchExactly);
    }
    box->setCurrentIndex(selected < 0 ? 0 : selected);
    box->setToolTip(box->currentText());
    // With no saved resolution a camera takes the last entry. A scanner with "300","150","600"
    // takes 150: the first pass sets the minimum to 300, 150 is lower and is chosen and written,
    // and 600 is not.
    if (saved.isEmpty() && key == QLatin1String("resolution") && box->count() > 0) {
        if (!isScanner) {
            box->setCurrentIndex(box->count() - 1);
        } else {
            // The smallest resolution, the first of equal ones; a first item
            // that reads as 0 (such as "auto") stays chosen.
            int runningMinimum = 0;
            for (int i = 0; i < box->count(); ++i) {
                const int number = ScanParameterFile::toInt(box->itemText(i));
                if (runningMinimum == 0) {
                    runningMinimum = ScanParameterFile::toInt(box->itemText(0));
                    box->setCurrentIndex(0);
                } else if (number < runningMinimum) {
                    runningMinimum = number;
                    box->setCurrentIndex(i);
                    file.writeImgset(QStringLiteral("resolution"), values.at(i));
                }
            }
        }
    }
    // Connected only after the initial choice, so the selections made above do not run
    // slotComboBoxCurrentIndexChanged.
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ScanForm_ZVR::slotComboBoxCurrentIndexChanged);
    return makeLabelledRow(label, box);
}

// One row per base key in the file's order, kept in vecsonParWidget in the same order; applySizes
// treats index 0 apart. A camera also gets colour mode; every device gets the image format row.
void ScanForm_ZVR::initDeviceParSetUI(int ntype)
{
    Q_UNUSED(ntype)
    const ScanParameterFile file(currentDeviceInfo.config);
    const bool isScanner = currentDeviceInfo.type == 0;
    parVLayout->addWidget(makeTitleRow(tr("General"), true));
    auto* optionsLayout = new QVBoxLayout;
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->setSpacing(0);
    vecsonParWidget.clear();
    for (const QString& key : file.baseKeys()) {
        QWidget* row = makeOptionRow(key, ScanOptionTexts::label(key), isScanner);
        vecsonParWidget.append(row);
        optionsLayout->addWidget(row);
    }
    std::printf("颜色模式=%d\n", currentDeviceInfo.type);
    std::fflush(stdout);

    if (currentDeviceInfo.type == 1) {
        imgTypeCBB = new QComboBox(this);
        imgTypeCBB->addItems({tr("Colorful"), tr("Grey"), tr("Black and white")});
        colorModeWidget = makeLabelledRow(tr("Color mode"), imgTypeCBB);
        optionsLayout->addWidget(colorModeWidget);
        connect(imgTypeCBB, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &ScanForm_ZVR::slotImgTypeComboBoxCurrentIndexChanged);
        const int imgType = file.imgsetInt(QStringLiteral("imgType"));
        // A stored value outside the list selects the first entry. Because the box is already
        // connected, any index other than 0 immediately writes imgType back.
        imgTypeCBB->setCurrentIndex(imgType >= 0 && imgType < imgTypeCBB->count() ? imgType : 0);
    } else {
        imgTypeCBB = nullptr;
        colorModeWidget = nullptr;
    }

    imgFormatCBB = new QComboBox(this);
    imgFormatCBB->addItems(ScanParameterFile::imageFormats());
    formatWidget = makeLabelledRow(tr("Image"), imgFormatCBB);
    optionsLayout->addWidget(formatWidget);
    connect(imgFormatCBB, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ScanForm_ZVR::slotImgFormatComboBoxCurrentIndexChanged);
    // A stored format not in the list leaves the first entry chosen and writes nothing.
    const int format = imgFormatCBB->findText(file.imgset(QStringLiteral("imgFormat")), Qt::MatchExactly);
    if (format >= 0) {
        imgFormatCBB->setCurrentIndex(format);
    }

    // The group draws the shared background behind the rows in optionsLayout.
    auto* group = new LBackgroundGroup(optionsLayout, rightParWidget);
    group->setItemSpacing(1);
    group->setUseWidgetBackground(false);
    parVLayout->addWidget(group, 0, Qt::AlignTop);
}

// Three exclusive radio rows for no crop, a single area and multiple areas.
void ScanForm_ZVR::initCropCutUI()
{
    parVLayout->addWidget(makeTitleRow(tr("Crop"), false), 0, Qt::AlignTop);
    auto* cropLayout = new QVBoxLayout;
    cropLayout->setContentsMargins(0, 0, 0, 0);
    cropLayout->setSpacing(0);
    auto* group = new LBackgroundGroup(cropLayout, rightParWidget);
    group->setItemSpacing(1);
    group->setUseWidgetBackground(false);

    noCutrbBtn = new QRadioButton(tr("No crop"));
    singleCutrbBtn = new QRadioButton(tr("Single area"));
    mulCutrbBtn = new QRadioButton(tr("Multiple areas"));
    noCutrbBtn->setChecked(true);
    auto* buttons = new QButtonGroup(group);
    buttons->setExclusive(true);
    const QList<QRadioButton*> radios = {noCutrbBtn, singleCutrbBtn, mulCutrbBtn};
    QList<QWidget*> made;
    for (QRadioButton* radio : radios) {
        buttons->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, &ScanForm_ZVR::slotCropCutRadioBtnChecked);
        auto* row = new QWidget(group);
        auto* layout = new QHBoxLayout(row);
        layout->setSpacing(0);
        layout->addWidget(radio);
        row->setFixedSize(kRowWidth, kRowHeight);
        cropLayout->addWidget(row);
        made << row;
    }
    noCutWidget = made.at(0);
    singleCutWidget = made.at(1);
    mulCuttWidget = made.at(2);
    parVLayout->addWidget(group, 0, Qt::AlignTop);

    // Stored 0 checks no crop and 2 multiple areas; any other value checks a single area.
    const int v = ScanParameterFile(currentDeviceInfo.config).imgsetInt(QStringLiteral("isCut"));
    if (v == 0) {
        noCutrbBtn->setChecked(true);
    } else if (v == 2) {
        mulCutrbBtn->setChecked(true);
    } else {
        singleCutrbBtn->setChecked(true);
    }
    isCut = v;
    // Auto crop is switched on in the camera library only for a camera, and only for single or
    // multiple areas.
    if (currentDeviceInfo.type == 1 && (v == 1 || v == 2)) {
        setCameraAutoCrop(v);
    }
}

void ScanForm_ZVR::initImageProcessUI()
{
    parVLayout->addWidget(makeTitleRow(tr("Images"), false), 0, Qt::AlignTop);
    const ScanParameterFile file(currentDeviceInfo.config);

    docTypeCBB = new QComboBox(this);
    docTypeCBB->addItems(
        {tr("Original"), tr("Document"), tr("Enhanced color"), tr("Red seal"), tr("Invert colors")});
    connect(docTypeCBB, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ScanForm_ZVR::slotDocTypeComboBoxCurrentIndexChanged);
    repairCKB = new QCheckBox(tr("Fill missing corners"));
    connect(repairCKB, &QCheckBox::clicked, this, &ScanForm_ZVR::slotRepairCKBChecked);

    auto* processLayout = new QVBoxLayout;
    processLayout->setContentsMargins(0, 0, 0, 0);
    processLayout->setSpacing(0);
    processWidget = makeLabelledRow(tr("Optimization"), docTypeCBB);
    repairWidget = new QWidget(rightParWidget);
    auto* repairLayout = new QHBoxLayout(repairWidget);
    repairLayout->addWidget(repairCKB);
    repairWidget->setFixedSize(kRowWidth, kRowHeight);
    processLayout->addWidget(processWidget);
    processLayout->addWidget(repairWidget);
    auto* group = new LBackgroundGroup(processLayout, rightParWidget);
    group->setItemSpacing(1);
    group->setUseWidgetBackground(false);
    parVLayout->addWidget(group, 0, Qt::AlignTop);

    // A stored position outside the list selects the first entry, so no
    // write that follows can store a position the list does not have.
    const int docType = file.imgsetInt(QStringLiteral("docType"));
    docTypeCBB->setCurrentIndex(docType >= 0 && docType < docTypeCBB->count() ? docType : 0);
    const QString repair = file.imgset(QStringLiteral("isRepair"));
    // Stored "1", or nothing at all, leaves the box unchecked and any other number checks it;
    // GetDevicePar writes "0" when checked and "1" when not.
    repairCKB->setChecked(!(repair.isEmpty() || ScanParameterFile::toInt(repair) == 1));
    // Optimization and missing-corner repair apply only while cropping is on.
    setCutDependentEnabled(file.imgsetInt(QStringLiteral("isCut")) != 0);
}

void ScanForm_ZVR::setCutDependentEnabled(bool enabled)
{
    // Both are null before the first column is built.
    if (repairCKB) {
        repairCKB->setEnabled(enabled);
    }
    if (docTypeCBB) {
        docTypeCBB->setEnabled(enabled);
    }
}

// A scanner has no video, so nothing is sent to the camera library for it.
void ScanForm_ZVR::setCameraAutoCrop(int mode)
{
    if (currentDeviceInfo.type == 1) {
        Cam_SetAutoCrop(mode);
    }
}

// Multiple is tested before single; with neither button present, or none checked, the mode is 0.
int ScanForm_ZVR::selectedCutMode() const
{
    if (mulCutrbBtn && mulCutrbBtn->isChecked()) {
        return 2;
    }
    if (singleCutrbBtn && singleCutrbBtn->isChecked()) {
        return 1;
    }
    return 0;
}

// The choice takes effect in the tool state, the camera's auto crop and the file together.
void ScanForm_ZVR::slotCropCutRadioBtnChecked()
{
    isCut = selectedCutMode();
    setCutDependentEnabled(isCut != 0);
    setCameraAutoCrop(isCut);
    ScanParameterFile(currentDeviceInfo.config).writeImgset(QStringLiteral("isCut"), QString::number(isCut));
}

// type picks which choice is written: 0 all of them, 1 colour mode, 2 image format, 3
// optimization, 4 repair. For a camera nothing is written unless the basic function tab is active.
void ScanForm_ZVR::GetDevicePar(int type)
{
    if (currentDeviceInfo.type == 1 && nScanModel != 0) {
        return;
    }
    if (m_columnConfig != currentDeviceInfo.config) {
        // The column still shows the device before (the new one failed to
        // start before its own was built): its choices are not this device's.
        qCDebug(lcScanPage) << "the option column is not built for" << currentDeviceInfo.name;
        return;
    }
    const ScanParameterFile file(currentDeviceInfo.config);
    if ((type == 0 || type == 2) && imgFormatCBB) {
        // Stored in the form ScanParameterFile::outputFormat gives for the shown text.
        file.writeImgset(QStringLiteral("imgFormat"),
                         ScanParameterFile::outputFormat(imgFormatCBB->currentText()));
    }
    if ((type == 0 || type == 1) && imgTypeCBB && currentDeviceInfo.type == 1 &&
        imgTypeCBB->currentIndex() >= 0) {
        file.writeImgset(QStringLiteral("imgType"), QString::number(imgTypeCBB->currentIndex()));
    }
    // The crop mode is written only in a full write; the radio buttons write it themselves.
    if (type == 0 && noCutrbBtn) {
        file.writeImgset(QStringLiteral("isCut"), QString::number(selectedCutMode()));
    }
    if ((type == 0 || type == 3) && docTypeCBB && docTypeCBB->currentIndex() >= 0) {
        file.writeImgset(QStringLiteral("docType"), QString::number(docTypeCBB->currentIndex()));
    }
    if ((type == 0 || type == 4) && repairCKB) {
        file.writeImgset(QStringLiteral("isRepair"),
                         repairCKB->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// The four slots below write only their own choice through GetDevicePar.
void ScanForm_ZVR::slotImgTypeComboBoxCurrentIndexChanged(int index)
{
    Q_UNUSED(index)
    GetDevicePar(1);
}

void ScanForm_ZVR::slotImgFormatComboBoxCurrentIndexChanged(int index)
{
    Q_UNUSED(index)
    GetDevicePar(2);
}

void ScanForm_ZVR::slotDocTypeComboBoxCurrentIndexChanged(int index)
{
    Q_UNUSED(index)
    GetDevicePar(3);
}

void ScanForm_ZVR::slotRepairCKBChecked()
{
    GetDevicePar(4);
}

void ScanForm_ZVR::slotSliderValueChanged(int value)
{
    // The slider's object name is its option key, set in makeOptionRow.
    auto* slider = qobject_cast<LSlider*>(sender());
    if (!slider) {
        return;
    }
    slider->setTipValue(QString::number(value));
    qCWarning(lcScanPage) << "切换参数名：" << slider->objectName() << ",滑块值:" << value;
    ScanParameterFile(currentDeviceInfo.config).writeImgset(slider->objectName(), QString::number(value));
}

// The chosen index maps back through choiceValues to the raw value, not the display text; an index
// outside the list, such as -1 for an empty box, writes an empty value.
void ScanForm_ZVR::slotComboBoxCurrentIndexChanged(int index)
{
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box) {
        return;
    }
    const QString name = box->objectName();
    qCWarning(lcScanPage) << "当前设备类型（0=扫描仪，1=拍摄仪）：" << currentDeviceInfo.type
                          << ",下拉框(参数)名称:" << name << ",选中下标" << index;
    const ScanParameterFile file(currentDeviceInfo.config);
    const QStringList values = file.choiceValues(name, currentDeviceInfo.type == 0);
    const QString value = index >= 0 && index < values.size() ? values.at(index) : QString();
    qCWarning(lcScanPage) << "切换参数名：" << name << ",参数值:" << value;
    file.writeImgset(name, value);

    // A key containing ScanMode or source decides which rows the column has: its index is stored
    // as "Index" and the column is rebuilt inside this box's own signal, which is why
    // clearParLayout deletes its widgets later.
    if (name.contains(QLatin1String("ScanMode")) || name.contains(QLatin1String("source"))) {
        file.writeImgset(QStringLiteral("Index"), QString::number(index));
        rebuildColumn(index);
        // The old box is on its way out; focus goes to the new box of the same name.
        if (auto* rebuilt = findChild<QComboBox*>(name)) {
            rebuilt->setFocus(Qt::ActiveWindowFocusReason);
        }
    }

    // A new camera resolution needs the video stopped and started again; the capture button stays
    // off until the first frame at the new size.
    if (currentDeviceInfo.type == 1 && name == QLatin1String("resolution")) {
        const QSize size = ScanParameterFile::parseResolution(value);
        qCWarning(lcScanPage) << "切换分辨率:" << size.width() << " * " << size.height();
        const long camera = currentDeviceInfo.index;
        Cam_SetAutoCrop(0);
        qCWarning(lcScanPage) << "停止视频返回值:" << Cam_CameraCaptureStop();
        m_cameraRunning = false;
        clearPreviewImage();
        scan_CameraBtn->setEnabled(false);
        qCWarning(lcScanPage) << "设置分辨率返回值:"
                              << Cam_SetCameraResolution(camera, size.width(), size.height());
        restartVideo();
    }
}

// ---------------------------------------------------------------- preview

int ScanForm_ZVR::ReceiveImage(void* data, int size, int w, int h, int nFormatType)
{
    Q_UNUSED(nFormatType)
    if (!data) {
        // exchange returns the previous flag, so only the first null frame of a run is logged; any
        // frame with data resets it.
        if (!s_nullFrameTold.exchange(true)) {
            qCWarning(lcFrames, "**********ScanForm_ZVR::ReceiveImage( data is null\n");
        }
        return 0;
    }
    s_nullFrameTold = false;
    if (!CameraFrameMailbox::isUsableFrame(data, size, w, h)) {
        qCWarning(lcFrames) << "a camera frame of" << w << "x" << h << "in" << size << "bytes is dropped";
        return 0;
    }
    // Null once the page is being destroyed; the frame is then simply not shown.
    ScanForm_ZVR* page = _g_scanForm;
    if (!page) {
        return 0;
    }
    // The frame is copied into a new QImage before the callback returns; presentFrame is queued
    // onto the page's thread only when deposit returns true.
    if (page->m_frameMailbox.deposit(new QImage(CameraFrameMailbox::toImage(data, w, h)))) {
        QMetaObject::invokeMethod(
            page, [page] { page->presentFrame(); }, Qt::QueuedConnection);
    }
    return 0;
}

void ScanForm_ZVR::presentFrame()
{
    // Null when there is nothing waiting in the mailbox.
    QImage* frame = m_frameMailbox.take();
    if (!frame) {
        return;
    }
    // A frame that arrives after the video was stopped is discarded rather than shown.
    if (!m_cameraRunning) {
        // Sent before the camera was let go: no longer a picture of this camera.
        delete frame;
        return;
    }
    delete _g_image;
    _g_image = frame;
    // Counted for tellWhenNoFrameCame.
    ++m_presentedFrames;
    // While a capture runs the button stays off; captureFinished or slotAfterShotImage enables it
    // again.
    if (!m_captureWatcher.isRunning()) {
        scan_CameraBtn->setEnabled(true);
    }
    updatePreview();
}

void ScanForm_ZVR::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_previewPaused) {
        // Not inside the show itself: a camera that fails to start again tells it in a dialog.
        QTimer::singleShot(0, this, &ScanForm_ZVR::resumePreview);
    }
}

void ScanForm_ZVR::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hiding the page stops the video; showEvent starts it again.
    pausePreview();
}

void ScanForm_ZVR::pausePreview()
{
    // Only a running camera video is paused, and never during a capture, which still reads the
    // camera.
    if (!m_cameraRunning || currentDeviceInfo.type != 1 || m_captureWatcher.isRunning()) {
        return;
    }
    qCDebug(lcScanPage) << "the page is hidden: the preview stops";
    Cam_SetAutoCrop(0);
    Cam_CameraCaptureStop();
    m_cameraRunning = false;
    m_previewPaused = true;
    // The last picture stays on show; the button comes back with the first new frame.
    scan_CameraBtn->setEnabled(false);
}

void ScanForm_ZVR::resumePreview()
{
    // The page may have been hidden again, or resumed already, before this deferred call runs.
    if (!m_previewPaused || !isVisible()) {
        return;
    }
    m_previewPaused = false;
    qCDebug(lcScanPage) << "the page shows again: the preview starts";
    restartVideo();
}

// Auto crop follows the current crop choice before the start; the start result is handled as in
// initCameraSDK.
void ScanForm_ZVR::restartVideo()
{
    Cam_SetAutoCrop(selectedCutMode());
    s_nullFrameTold = false;
    const long r = Cam_CameraCaptureStart(currentDeviceInfo.index, &ScanForm_ZVR::ReceiveImage);
    qCWarning(lcScanPage) << "开启视频返回值:" << r;
    if (r == MORVIK_FAILED || r == MORVIK_CANNOT_OPEN) {
        showWarningDialog(QStringLiteral("%1%2").arg(tr("Scan failed, error:")).arg(7));
        slotUnInitSDK();
        emit signalBackToDeviceList();
    } else if (r != MORVIK_OK) {
        emit signalShowToolTip(1, QStringLiteral("%1%2").arg(tr("Scan failed, error:")).arg(r), false);
        clearPreviewImage();
        update();
    } else {
        m_cameraRunning = true;
        watchForFirstFrame();
    }
}

void ScanForm_ZVR::clearPreviewImage()
{
    delete _g_image;
    _g_image = nullptr;
}

// The band is mapped into page coordinates, because the picture is painted by the page itself.
void ScanForm_ZVR::updatePreview()
{
    // Only the preview band is painted again at the camera's rate.
    update(QRect(previewWidget->mapTo(this, QPoint(0, 0)), previewWidget->size()));
}

// PreviewGeometry places the image within the preview band for the current rotation and zoom; the
// result is moved into page coordinates. Empty when there is no frame.
QRect ScanForm_ZVR::previewTargetRect() const
{
    if (!_g_image) {
        return QRect();
    }
    const QRect area(previewWidget->mapTo(this, QPoint(0, 0)), previewWidget->size());
    return PreviewGeometry::target(_g_image->size(), area.size(), nVideoRotateAngle, nVideoScaleSize)
        .translated(area.topLeft());
}

void ScanForm_ZVR::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    if (bIsDrawing) {
        qCWarning(lcFrames) << "视频正在绘制,新视频数据已到,跳出...";
        return;
    }
    bIsDrawing = true;
    QPainter painter(this);
    const QRect target = previewTargetRect();
    if (_g_image && !target.isEmpty()) {
        // The clip keeps a zoomed picture inside the preview band, off the tab and bottom bands.
        painter.setClipRect(QRect(previewWidget->mapTo(this, QPoint(0, 0)), previewWidget->size()));
        // Turned about the target's centre: the frame is drawn once, without
        // a rotated copy of its own.
        painter.translate(QRectF(target).center());
        painter.rotate(nVideoRotateAngle);
        // At 90 or 270 degrees the drawn rectangle swaps its sides: a 400x300 target is drawn as
        // 300x400 and, once rotated, fills 400x300.
        const bool across = nVideoRotateAngle == 90 || nVideoRotateAngle == 270;
        const QSizeF drawn = across ? QSizeF(target.height(), target.width()) : QSizeF(target.size());
        painter.drawImage(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), *_g_image);
    }
    painter.end();
    bIsDrawing = false;
}

void ScanForm_ZVR::slotOneToOneBtnClicked()
{
    // Fit resets the zoom step to 0, which is also what the camera library is given.
    nVideoScaleSize = 0;
    Cam_RectSizeImage(0);
}

void ScanForm_ZVR::slotZoomInBtnClicked()
{
    // The step stays between VIDEO_MIN_SIZE and VIDEO_MAX_SIZE; the library receives 0 for any
    // step that is not positive.
    nVideoScaleSize = std::min(nVideoScaleSize + 1, VIDEO_MAX_SIZE);
    Cam_RectSizeImage(nVideoScaleSize > 0 ? nVideoScaleSize : 0);
}

void ScanForm_ZVR::slotZoomOutBtnClicked()
{
    nVideoScaleSize = std::max(nVideoScaleSize - 1, VIDEO_MIN_SIZE);
    Cam_RectSizeImage(nVideoScaleSize > 0 ? nVideoScaleSize : 0);
}

// Rotation changes only how the preview is painted and the angle handed to the next capture; it
// steps through 0, 90, 180 and 270, and left from 0 gives 270.
void ScanForm_ZVR::slotRotateLeftBtnClicked()
{
    nVideoRotateAngle -= 90;
    if (nVideoRotateAngle < 0) {
        nVideoRotateAngle = 270;
    }
}

void ScanForm_ZVR::slotRotateRightBtnClicked()
{
    // Right from 270 wraps to 0.
    nVideoRotateAngle += 90;
    if (nVideoRotateAngle >= 360) {
        nVideoRotateAngle = 0;
    }
}

void ScanForm_ZVR::slotCropCutBtnClicked()
{
    // The tool toggles between no crop and a single area; from multiple areas (2) it goes to no
    // crop.
    isCut = isCut == 0 ? 1 : 0;
    if (singleCutrbBtn && noCutrbBtn) {
        (isCut == 1 ? singleCutrbBtn : noCutrbBtn)->setChecked(true);
    }
    setCutDependentEnabled(isCut != 0);
    setCameraAutoCrop(isCut);
    ScanParameterFile(currentDeviceInfo.config).writeImgset(QStringLiteral("isCut"), QString::number(isCut));
}

void ScanForm_ZVR::restoreToolIcon(LToolButton* button)
{
    const bool dark = isDarkType();
    // A button other than the first five gets the crop icon.
    const QString name = button == oneToOneBtn      ? QStringLiteral("1t1")
                         : button == zoomInBtn      ? QStringLiteral("zoomin")
                         : button == zoomOutBtn     ? QStringLiteral("zoomout")
                         : button == rotateLeftBtn  ? QStringLiteral("rotateleft")
                         : button == rotateRightBtn ? QStringLiteral("rotateright")
                                                    : QStringLiteral("cut");
    button->setIcon(QIcon(toolIconPath(name, dark)));
}

// On every paint of the capture button the accent colour is checked, and the button is restyled
// only when it has changed. While an enabled tool is held, its icon is tinted with the highlight
// and restored on release. No event is consumed.
bool ScanForm_ZVR::eventFilter(QObject* obj, QEvent* event)
{
    if (obj == scan_CameraBtn && event->type() == QEvent::Paint) {
        const QColor highlight = highlightColor(this);
        const QString name = highlight.toRgb().name();
        if (name != scan_CameraBtnColor) {
            scan_CameraBtnColor = name;
            applyCaptureButtonStyle(highlight);
        }
    }
    auto* tool = qobject_cast<LToolButton*>(obj);
    if (tool && tool->isEnabled() && tool->parentWidget() == toolBarWidget) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QColor highlight = highlightColor(this);
            tool->setIcon(GlobalHelper::setIconColor(tool->icon(), highlight));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            restoreToolIcon(tool);
        }
    }
    return QWidget::eventFilter(obj, event);
}

void ScanForm_ZVR::slotUnInitSDK()
{
    // Letting the device go makes any capture still running stale for captureFinished.
    ++m_deviceSession;
    m_previewPaused = false;
    if (currentDeviceInfo.type == 1) {
        if (m_captureWatcher.isRunning()) {
            // The capture still reads the camera: it is let go once the capture has ended.
            m_releaseAfterCapture = true;
        } else {
            Cam_SetAutoCrop(0);
            Cam_CameraCaptureStop();
            m_cameraRunning = false;
        }
    }
    rightParWidget->setEnabled(true);
    // Saves the column's choices, unless the column belongs to another config.
    GetDevicePar(0);
}

// ---------------------------------------------------------------- scan and capture

void ScanForm_ZVR::slotScanBtnClicked()
{
    GetDevicePar(0);
    if (currentDeviceInfo.type == 0) {
        scanImage();
    } else {
        shotImage();
    }
}

// Locks the page and shows the scanning tip; the scan itself runs elsewhere, and slotScanFinished
// unlocks the page.
void ScanForm_ZVR::scanImage()
{
    GlobalHelper::bIsScanOver = false;
    emit signalSetBackBtnVisible(false);
    scan_ScannerBtn->setEnabled(false);
    rightParWidget->setEnabled(false);
    slotShowPage(3);
    emit signalScan(currentDeviceInfo);
}

// The crop-dependent controls are switched back according to the crop mode, since enabling the
// column would otherwise turn them on.
void ScanForm_ZVR::slotScanFinished()
{
    GlobalHelper::bIsScanOver = true;
    emit signalSetBackBtnVisible(true);
    scan_ScannerBtn->setEnabled(true);
    rightParWidget->setEnabled(true);
    setCutDependentEnabled(isCut != 0);
}

// Splits pszin at mark into at most 20 fields of up to 99 characters each; text after the last
// separator is not stored. "a,b,c" with ',' gives "a" and "b" and num 2. num counts every field
// found, also past the twentieth, while only the first 20 are written.
void ScanForm_ZVR::DecodeString(const char* pszin, char pszout[][100], int& num, char mark)
{
    num = 0;
    if (!pszin) {
        return;
    }
    const char* start = pszin;
    for (const char* p = pszin; *p != '\0'; ++p) {
        if (*p != mark) {
            continue;
        }
        if (num < 20) {
            const size_t length = std::min<size_t>(size_t(p - start), 99);
            std::memcpy(pszout[num], start, length);
            pszout[num][length] = '\0';
        }
        ++num;
        start = p + 1;
        // The character after a separator is never itself a separator.
        if (*start == '\0') {
            break;
        }
        ++p;
        if (*p == '\0') {
            break;
        }
    }
}

void ScanForm_ZVR::setCaptureControlsEnabled(bool enabled)
{
    // The capture button comes back only with a frame on show.
    scan_CameraBtn->setEnabled(enabled && _g_image);
    toolBarWidget->setEnabled(enabled);
    rightParWidget->setEnabled(enabled);
    if (enabled) {
        // Re-enabling the column would otherwise leave the crop-dependent controls on with
        // cropping off.
        setCutDependentEnabled(isCut != 0);
    }
}

void ScanForm_ZVR::shotImage()
{
    // Capturing needs a frame on show and no capture already running.
    if (!_g_image || m_captureWatcher.isRunning()) {
        return;
    }
    qCDebug(lcScanPage, "********************ScanForm_ZVR::shotImage() start\n");
    // Until the capture has ended the camera stays on this page.
    m_captureSession = m_deviceSession;
    GlobalHelper::bIsScanOver = false;
    emit signalSetBackBtnVisible(false);
    scan_CameraBtn->setEnabled(false);
    toolBarWidget->setEnabled(false);
    rightParWidget->setEnabled(false);

    const ScanParameterFile file(currentDeviceInfo.config);
    CameraCapture::Job job;
    job.camera = currentDeviceInfo.index;
    job.scanFolder = GlobalHelper::getScanFolder();
    job.stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    job.format = ScanParameterFile::outputFormat(file.imgset(QStringLiteral("imgFormat")));
    // Both crop values travel with the job: cropType as the file holds it and pageCropMode as the
    // page holds it.
    job.cropType = file.imgsetInt(QStringLiteral("isCut"));
    job.pageCropMode = isCut;
    job.rotate = nVideoRotateAngle;
    job.colorType = file.imgsetInt(QStringLiteral("imgType"));
    job.waterMark = file.imgsetInt(QStringLiteral("isWaterMark")) == 1;
    job.waterR = file.imgsetInt(QStringLiteral("waterMarkColor_r"));
    job.waterG = file.imgsetInt(QStringLiteral("waterMarkColor_g"));
    job.waterB = file.imgsetInt(QStringLiteral("waterMarkColor_b"));
    job.waterText = file.imgset(QStringLiteral("waterMarkText"));
    job.docType = file.imgsetInt(QStringLiteral("docType"));
    job.isRepair = file.imgsetInt(QStringLiteral("isRepair"));

    // A resolution stored as width x height is set on the camera before the capture; anything else
    // leaves the camera as it is.
    const QStringList resolution = file.imgset(QStringLiteral("resolution")).split(QLatin1Char('x'));
    if (resolution.size() >= 2) {
        Cam_SetCameraResolution(job.camera, ScanParameterFile::toInt(resolution.at(0)),
                                ScanParameterFile::toInt(resolution.at(1)));
    }
    // The capture, the conversions and the move run off the GUI thread; the
    // preview goes on meanwhile.
    m_captureWatcher.setFuture(QtConcurrent::run(&CameraCapture::run, job));
}

// Runs on the page's thread when the capture's future has finished.
void ScanForm_ZVR::captureFinished()
{
    const CameraCapture::Outcome outcome = m_captureWatcher.result();
    // A release asked for while the capture ran is carried out now, before anything else.
    if (m_releaseAfterCapture) {
        m_releaseAfterCapture = false;
        Cam_SetAutoCrop(0);
        Cam_CameraCaptureStop();
        m_cameraRunning = false;
    }
    if (m_captureSession != m_deviceSession) {
        // The page has let the camera go meanwhile and may show another
        // device: the files saved are listed, nothing else of the page is touched.
        qCDebug(lcScanPage) << "a capture ended after its camera was let go; files:" << outcome.files.size();
        if (outcome.status == CameraCapture::Status::Saved) {
            emit signalShowBubblelTip(true, outcome.files.size() == 1 ? -1 : outcome.files.size());
            emit signalRefreshFileList();
        }
        return;
    }
    // A page hidden during the capture kept its video running, because pausePreview refuses during
    // a capture; it is paused now.
    GlobalHelper::bIsScanOver = true;
    if (isVisible()) {
        emit signalSetBackBtnVisible(true);
    } else {
        pausePreview();
    }
    switch (outcome.status) {
    // The camera failing or vanishing disables the capture button and shows a warning.
    case CameraCapture::Status::CameraFailed:
    case CameraCapture::Status::CameraGone:
        scan_CameraBtn->setEnabled(false);
        showWarningDialog(tr("The scanner is not connected, please select another one"));
        // A failed camera is let go and the page returns to the device list; a vanished one keeps
        // the page and asks for the device list to be refreshed.
        if (outcome.status == CameraCapture::Status::CameraFailed) {
            slotUnInitSDK();
            emit signalBackToDeviceList();
        } else {
            emit signalRefreshDevice();
            // The column and the tools stay usable; the button returns with
            // the next frame of a camera that comes back.
            rightParWidget->setEnabled(true);
            toolBarWidget->setEnabled(true);
            setCutDependentEnabled(isCut != 0);
        }
        scan_CameraBtn->setEnabled(false);
        return;
    case CameraCapture::Status::FolderNotWritable:
        emit signalShowToolTip(
            1, tr("The scan folder cannot be written, please choose another one in the settings"), true);
        setCaptureControlsEnabled(true);
        return;
    case CameraCapture::Status::PathTooLong:
        emit signalShowToolTip(1, tr("The path of the scan folder is too long, please choose a shorter one"),
                               true);
        setCaptureControlsEnabled(true);
        return;
    case CameraCapture::Status::NothingSaved:
        emit signalShowToolTip(1, tr("Capture failed, no file was saved"), true);
        setCaptureControlsEnabled(true);
        return;
    case CameraCapture::Status::Saved:
        break;
    }

    // One file gives -1 for the bubble; any other count is shown as it is.
    emit signalShowBubblelTip(true, outcome.files.size() == 1 ? -1 : outcome.files.size());
    emit signalRefreshFileList();
    if (!outcome.unconverted.isEmpty()) {
        // Names the target format by the conversion the saved image format asks for: OFD for an
        // OFD conversion, PDF otherwise.
        const QString format =
            CameraCapture::conversionFor(ScanParameterFile::outputFormat(
                ScanParameterFile(currentDeviceInfo.config).imgset(QStringLiteral("imgFormat")))) ==
                    CameraCapture::Conversion::Ofd
                ? QStringLiteral("OFD")
                : QStringLiteral("PDF");
        emit signalShowToolTip(1,
                               tr("%1 picture(s) could not be converted to %2 and were kept as JPEG")
                                   .arg(outcome.unconverted.size())
                                   .arg(format),
                               true);
    } else if (!outcome.leftInStaging.isEmpty()) {
        emit signalShowToolTip(1, tr("The capture was kept in the folder \"scannerTmp\" of Downloads"), true);
    } else {
        emit signalShowToolTip(0, tr("Scan finished, please view files in the \"Files\" tab"), false);
    }
    // The delayed step runs only if no device was taken over or let go during the wait.
    const int session = m_deviceSession;
    QTimer::singleShot(kAfterShotMs, this, [this, session]() {
        if (session == m_deviceSession) {
            slotAfterShotImage();
        }
    });
}

void ScanForm_ZVR::slotAfterShotImage()
{
    // Enabled again only while a frame is on show.
    scan_CameraBtn->setEnabled(_g_image != nullptr);
    toolBarWidget->setEnabled(true);
    GlobalHelper::playSound(QString());
    rightParWidget->setEnabled(true);
    setCutDependentEnabled(isCut != 0);
}

void ScanForm_ZVR::timerEvent(QTimerEvent* event)
{
    Q_UNUSED(event)
    qCWarning(lcScanPage) << "定时拍超时...";
}
