#include "mainwindow_zvr.h"

MainWindow_ZVR::MainWindow_ZVR(QWidget* parent) : LMainWindow(parent)
{
    setWindowTitle(tr("Paginor"));
    resize(1080, 720);
}
