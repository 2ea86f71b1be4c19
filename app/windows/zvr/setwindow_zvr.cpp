#include "setwindow_zvr.h"

SetWindow_ZVR::SetWindow_ZVR(QWidget* parent) : LMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void SetWindow_ZVR::SizeMode(int) {}

void SetWindow_ZVR::showWin()
{
    show();
}
