#pragma once

#include "listview/listviewitemdata.h"

#include <QWidget>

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
};

// The scan page the camera frame callback paints into; null while none exists.
extern ScanForm_ZVR* _g_scanForm;
