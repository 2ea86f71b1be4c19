#pragma once

#include <lmainwindow.h>

#include <QString>

class LLineEdit;
class LSuggestButton;
class LSwitchButton;

// The settings window: the scan folder and the finish sound. Each change is
// written to the settings file at once; the window deletes itself when closed.
class SetWindow_ZVR : public LMainWindow
{
    Q_OBJECT
public:
    explicit SetWindow_ZVR(QWidget* parent = nullptr);
    ~SetWindow_ZVR() override;

    void SizeMode(int mode);
    void showWin();

    LLineEdit* savePathText = nullptr;
    LSuggestButton* selectSavePathBtn = nullptr;
    LSwitchButton* finishBeepSBtn = nullptr;
    // The folder shown when the window was built.
    QString m_path;

signals:
    // Sent on close when the scan folder was changed.
    void signalSetWindowClosed();

public slots:
    void onBtnSelectSavePathClicked();
    void onSBtnFinishBeepCheckedChanged(bool checked);
    void slotSizeModeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window as a desktop dialog's Cancel does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void initUI();
    void applySizes(bool compact);
    void setFolderIcon();
};
