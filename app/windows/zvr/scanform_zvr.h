#pragma once

#include "listview/listviewitemdata.h"
#include "windows/zvr/cameracapture.h"
#include "windows/zvr/cameraframemailbox.h"

#include <lguiapplicationhelper.h>

#include <QFutureWatcher>
#include <QPointer>
#include <QVector>
#include <QWidget>

class LBackgroundGroup;
class LButtonBox;
class LButtonBoxButton;
class LFloatingWidget;
class LLabel;
class LSlider;
class LSuggestButton;
class LToolButton;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QImage;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

// The scan and capture page: the device's option column, the camera preview
// and the scan or capture request.
class ScanForm_ZVR : public QWidget
{
    Q_OBJECT
public:
    explicit ScanForm_ZVR(QWidget* parent = nullptr);
    ~ScanForm_ZVR() override;

    // 0 normal, 1 compact; written by the main window.
    static int ScanFormZVRMode;
    // The control type of the option row being built: 1 range, else list.
    static int parType;

    // The frame callback the camera library calls on its own thread.
    static int ReceiveImage(void* data, int size, int w, int h, int nFormatType);
    // Splits a list of parts each followed by mark; copies at most 20 parts
    // of at most 99 bytes into pszout and counts all of them in num.
    static void DecodeString(const char* pszin, char pszout[][100], int& num, char mark);

    bool isDarkType() const;
    void SizeMode(int Mode);
    void setCtrlStyle();
    // Writes the page's image choices: 0 all, 1 imgType, 2 imgFormat, 3 docType, 4 isRepair.
    void GetDevicePar(int type);

    // State the tests and the main window look at.
    DeviceInfoData deviceInfo() const { return currentDeviceInfo; }
    int rotateAngle() const { return nVideoRotateAngle; }
    int scaleStep() const { return nVideoScaleSize; }
    int cropMode() const { return isCut; }
    bool isCapturing() const { return m_captureWatcher.isRunning(); }
    // Frames taken over from the camera thread since the page was made.
    int presentedFrameCount() const { return m_presentedFrames; }
    // The camera's video runs (it is stopped while the page is hidden).
    bool isPreviewRunning() const { return m_cameraRunning; }
    // Where the current frame is drawn, in the page's coordinates.
    QRect previewTargetRect() const;

signals:
    void signalRefreshFileList();
    void signalShowToolTip(int msgType, QString txt, bool bIsTrue);
    void signalShowBubblelTip(bool isShow, int showCount);
    void signalScan(DeviceInfoData device);
    void signalBackToDeviceList();
    void signalSetBackBtnVisible(bool visible);
    void signalRefreshDevice();
    void signalShowMainWindow();

public slots:
    void slotSetDeviceInfo(DeviceInfoData device);
    void slotUnInitSDK();
    void slotShowPage(int pageIndex);
    void slotScanFinished();
    void slotOpenScannerErrorToClose_EnableScanBtn();

    void slotBasicScanTabBtnClicked();
    void slotBarcodeScanTabBtnClicked();
    void slotIDCardScanTabBtnClicked();
    void slotOCRScanTabBtnClicked();
    void slotSizeModeChanged();
    void slotThemeTypeChanged(LGuiApplicationHelper::ColorType themeType);

    void slotOneToOneBtnClicked();
    void slotZoomInBtnClicked();
    void slotZoomOutBtnClicked();
    void slotRotateLeftBtnClicked();
    void slotRotateRightBtnClicked();
    void slotCropCutBtnClicked();

    void slotScanBtnClicked();
    void slotAfterShotImage();

    void slotSliderValueChanged(int value);
    void slotComboBoxCurrentIndexChanged(int index);
    void slotImgTypeComboBoxCurrentIndexChanged(int index);
    void slotImgFormatComboBoxCurrentIndexChanged(int index);
    void slotDocTypeComboBoxCurrentIndexChanged(int index);
    void slotCropCutRadioBtnChecked();
    void slotRepairCKBChecked();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initUI();
    void initConnection();
    void setFunTabBtnStyle(int index);
    void applySizes(bool compact);

    void initCameraSDK();
    void initScannerSDK();
    // A modal warning dialog centred on the page; returns when it closed.
    void showWarningDialog(const QString& message);

    void clearParLayout();
    void initDeviceParSetUI(int ntype);
    void initCropCutUI();
    void initImageProcessUI();
    void rebuildColumn(int index);
    QWidget* makeTitleRow(const QString& text, bool vertical);
    QWidget* makeOptionRow(const QString& key, const QString& label, bool isScanner);
    QWidget* makeLabelledRow(const QString& label, QWidget* control);
    void setCameraAutoCrop(int mode);
    void setCutDependentEnabled(bool enabled);
    int selectedCutMode() const;

    void presentFrame();
    // Nobody sees the preview while the page is hidden: the video stops
    // (a capture first ends) and starts again once the page shows.
    void pausePreview();
    void resumePreview();
    // Starts the open camera's video again; a camera that does not start is
    // told and let go as at its first start.
    void restartVideo();
    void clearPreviewImage();
    void updatePreview();
    void restoreToolIcon(LToolButton* button);
    void applyCaptureButtonStyle(const QColor& highlight);

    void scanImage();
    void shotImage();
    void captureFinished();
    void setCaptureControlsEnabled(bool enabled);

public:
    // Widgets of the fixed tree (Qt parents own them).
    QWidget* tabWidget = nullptr;
    LLabel* lblTabBackground = nullptr;
    LButtonBox* tabBox = nullptr;
    LButtonBoxButton* basicScanTabBtn = nullptr;
    LButtonBoxButton* barcodeScanTabBtn = nullptr;
    LButtonBoxButton* idCardScanTabBtn = nullptr;
    LButtonBoxButton* ocrScanTabBtn = nullptr;
    QWidget* previewWidget = nullptr;
    QStackedLayout* previewSLayout = nullptr;
    QWidget* livePreviewPage = nullptr;
    QWidget* scanTipWidget = nullptr;
    QWidget* scanningWidget = nullptr;
    QWidget* bottomWidget = nullptr;
    LLabel* lblBottomBackground = nullptr;
    LFloatingWidget* toolBarWidget = nullptr;
    QHBoxLayout* toolBarHLayout = nullptr;
    LToolButton* oneToOneBtn = nullptr;
    LToolButton* zoomInBtn = nullptr;
    LToolButton* zoomOutBtn = nullptr;
    LToolButton* rotateLeftBtn = nullptr;
    LToolButton* rotateRightBtn = nullptr;
    LToolButton* cropCutBtn = nullptr;
    LSuggestButton* scan_CameraBtn = nullptr;
    QPushButton* scan_ScannerBtn = nullptr;
    LLabel* leftNullLbl = nullptr;
    LLabel* rightNullLbl = nullptr;
    QWidget* rightParWidget = nullptr;
    QVBoxLayout* parVLayout = nullptr;

    // Controls of the option column, rebuilt with it: null once a rebuild
    // has let them go.
    QPointer<QComboBox> imgFormatCBB;
    QPointer<QComboBox> imgTypeCBB;
    QPointer<QComboBox> docTypeCBB;
    QPointer<QCheckBox> repairCKB;
    QPointer<QRadioButton> noCutrbBtn;
    QPointer<QRadioButton> singleCutrbBtn;
    QPointer<QRadioButton> mulCutrbBtn;
    QPointer<QWidget> formatWidget;
    QPointer<QWidget> colorModeWidget;
    QPointer<QWidget> noCutWidget;
    QPointer<QWidget> singleCutWidget;
    QPointer<QWidget> mulCuttWidget;
    QPointer<QWidget> processWidget;
    QPointer<QWidget> repairWidget;
    QVector<QPointer<QWidget>> vecsonParWidget;

private:
    bool bIsDrawing = false;
    DeviceInfoData currentDeviceInfo;
    int nVideoRotateAngle = 0;
    int nVideoScaleSize = 0;
    const int VIDEO_MAX_SIZE = 8;
    const int VIDEO_MIN_SIZE = -2;
    int isCut = 0;
    int nScanModel = 0;
    QString scan_CameraBtnColor;

    // The parameter file the option column was built from: its choices are written there only.
    QString m_columnConfig;
    // Counts the devices the page took and let go; a capture belongs to the one it started on.
    int m_deviceSession = 0;
    int m_captureSession = 0;
    // Back came during a capture: the camera is let go once the capture has ended.
    bool m_releaseAfterCapture = false;
    bool m_previewPaused = false;
    // Called whenever the video starts: the user is told when no frame follows.
    void watchForFirstFrame();
    void tellWhenNoFrameCame();

    bool m_cameraRunning = false;
    int m_presentedFrames = 0;
    // The frames presented when the video last started, and the timer that
    // then waits for the next one.
    int m_framesAtVideoStart = 0;
    QTimer* m_noFrameTimer = nullptr;
    CameraFrameMailbox m_frameMailbox;
    QFutureWatcher<CameraCapture::Outcome> m_captureWatcher;
};

// The scan page the camera frame callback paints into; null while none exists.
extern ScanForm_ZVR* _g_scanForm;
// The newest camera preview frame (GUI thread only); null while none is shown.
extern QImage* _g_image;
