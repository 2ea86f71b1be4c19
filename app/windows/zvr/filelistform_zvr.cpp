#include "filelistform_zvr.h"

#include <lslider.h>

FileListForm_ZVR::FileListForm_ZVR(QWidget* parent) : QWidget(parent)
{
    picItemSlider = new LSlider(this);
    picItemSlider->hide();
}

void FileListForm_ZVR::setPicThreadState(bool) {}
void FileListForm_ZVR::setContentWH(int, int) {}
void FileListForm_ZVR::slotRefreshData() {}
void FileListForm_ZVR::slotViewChange() {}
void FileListForm_ZVR::initFileSystemWater() {}
