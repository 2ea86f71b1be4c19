#pragma once

#include <lmainwindow.h>

// The settings window: the scan folder and the finish sound.
class SetWindow_ZVR : public LMainWindow
{
    Q_OBJECT
public:
    explicit SetWindow_ZVR(QWidget* parent = nullptr);

    void SizeMode(int mode);
    void showWin();

signals:
    // Sent on close when the scan folder was changed.
    void signalSetWindowClosed();
};
