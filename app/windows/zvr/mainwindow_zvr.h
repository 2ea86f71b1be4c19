#pragma once

#include <lmainwindow.h>

// The program's main window.
class MainWindow_ZVR : public LMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow_ZVR(QWidget* parent = nullptr);
};
