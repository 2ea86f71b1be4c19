#include "lmainwindow.h"

LMainWindow::LMainWindow(QWidget* parent) : QMainWindow(parent) {}
