#pragma once

#include <lmainwindow.h>

// The small window that shows a merge's progress.
class ProgressBarWindow_ZVR : public LMainWindow
{
    Q_OBJECT
public:
    explicit ProgressBarWindow_ZVR(QWidget* parent = nullptr);

    void showWin();
    void setDefaultValue(int minValue, int maxValue, QString tip);
    void setCurrentValue(int value);
    void closeWin();
};
