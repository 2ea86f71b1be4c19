#include "progressbarwindow_zvr.h"

ProgressBarWindow_ZVR::ProgressBarWindow_ZVR(QWidget* parent) : LMainWindow(parent) {}

void ProgressBarWindow_ZVR::showWin()
{
    show();
}

void ProgressBarWindow_ZVR::setDefaultValue(int, int, QString) {}
void ProgressBarWindow_ZVR::setCurrentValue(int) {}

void ProgressBarWindow_ZVR::closeWin()
{
    close();
}
