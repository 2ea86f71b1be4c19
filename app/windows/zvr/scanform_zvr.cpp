#include "scanform_zvr.h"

int ScanForm_ZVR::ScanFormZVRMode = 0;
ScanForm_ZVR* _g_scanForm = nullptr;

ScanForm_ZVR::ScanForm_ZVR(QWidget* parent) : QWidget(parent)
{
    _g_scanForm = this;
}

ScanForm_ZVR::~ScanForm_ZVR()
{
    if (_g_scanForm == this) {
        _g_scanForm = nullptr;
    }
}

void ScanForm_ZVR::slotSetDeviceInfo(DeviceInfoData) {}
void ScanForm_ZVR::slotUnInitSDK() {}
void ScanForm_ZVR::slotShowPage(int) {}
void ScanForm_ZVR::slotScanFinished() {}
void ScanForm_ZVR::slotOpenScannerErrorToClose_EnableScanBtn() {}
