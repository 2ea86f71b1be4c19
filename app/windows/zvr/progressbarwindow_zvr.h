#pragma once

#include <lmainwindow.h>

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

class LLabel;
class LProgressBar;
class QCloseEvent;
class QPushButton;
class QVBoxLayout;
class Ui_ProgressBarWindow_ZVR;

// The small window that shows a merge's progress: the file count, a bar and a
// Cancel button, which hides the window and asks for the merge to stop
// (signalCancelled). It has no parent; whoever starts the merge shows it,
// advances it, stops the merge on Cancel and deletes it when the merge ends.
class ProgressBarWindow_ZVR : public LMainWindow
{
    Q_OBJECT
public:
    enum MergeKind
    {
        PdfMerge,
        OfdMerge
    };
    Q_ENUM(MergeKind)

    explicit ProgressBarWindow_ZVR(QWidget* parent = nullptr);
    ~ProgressBarWindow_ZVR() override;

    // Centres the window on the screen of the window that opened it (see
    // setOpener), else on its own screen, then shows it.
    void showWin();
    void setDefaultValue(int minValue, int maxValue, QString tip);
    void setCurrentValue(int value);
    void closeWin();

    // The window title names the kind of merge.
    void setMergeKind(MergeKind kind);
    // The window whose screen this one opens on.
    void setOpener(QWidget* opener);

    int maximumValue() const { return maximum; }
    // The line above the bar, "tip ( value / maximum )".
    QString tipLine() const;

    // Where a window of windowSize goes to sit in the middle of the available
    // area of the screen that holds anchor (the first screen when none does),
    // and inside that area when the window is larger than it. Screens are
    // given by their available geometries in the virtual desktop, in any order.
    static QPoint centredPosition(const QVector<QRect>& screens, const QPoint& anchor,
                                  const QSize& windowSize);

signals:
    // The user asked for the merge to stop.
    void signalCancelled();

public slots:
    void slotCancelClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void initUI();
    void moveToScreenCenter();

    std::unique_ptr<Ui_ProgressBarWindow_ZVR> ui;
    QVBoxLayout* layout = nullptr;
    LLabel* tipLabel = nullptr;
    LProgressBar* progressBar = nullptr;
    QPushButton* cancelButton = nullptr;
    int minimum = 0;
    int maximum = 0;
    int currentValue = 0;
    QString tipText;
    QPointer<QWidget> opener;
};
