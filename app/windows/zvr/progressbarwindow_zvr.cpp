/*
 * Builds a fixed-size window with a centred tip label, a progress bar and a Cancel button stacked
 * vertically. setDefaultValue sets the range and tip and shows the first file as current, and
 * setCurrentValue then moves the bar and rewrites the "tip ( value / maximum )" line. Cancel hides
 * the window and emits signalCancelled, while closeWin clears the values and closes it. showWin
 * first places the window with centredPosition, a pure function fed with the available geometry of
 * every screen and the centre of the opener or of the window's own screen.
 */
#include "progressbarwindow_zvr.h"

#include "ui_progressbarwindow_zvr.h"

#include <llabel.h>
#include <lprogressbar.h>
#include <ltitlebar.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcProgressWindow, "paginor.merge.progresswindow")

const QSize kWindowSize(422, 202);
const QSize kBarSize(400, 10);
const QSize kButtonSize(400, 36);
const char* const kLogo = ":/img/logo/logo-16.svg";

// The start of a span of length inside [start, start + available), centred, or
// at start when it does not fit.
int centredStart(int start, int available, int length)
{
    // A negative surplus is clamped to zero; e.g. start 0, available 1000, length 422 gives 289,
    // while available 300 gives 0.
    return start + std::max(0, (available - length) / 2);
}
} // namespace

ProgressBarWindow_ZVR::ProgressBarWindow_ZVR(QWidget* parent)
    : LMainWindow(parent), ui(std::make_unique<Ui_ProgressBarWindow_ZVR>())
{
    // setupUi comes first because initUI puts every widget on ui->centralwidget.
    ui->setupUi(this);
    initUI();
}

ProgressBarWindow_ZVR::~ProgressBarWindow_ZVR() = default;

void ProgressBarWindow_ZVR::initUI()
{
    resize(kWindowSize);
    setFixedSize(kWindowSize);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowIcon(QIcon(QString::fromLatin1(kLogo)));
    titlebar()->setIcon(QIcon(QString::fromLatin1(kLogo)));
    titlebar()->setMenuVisible(false);
    // The PDF title is the default until the owner names the merge kind.
    setMergeKind(PdfMerge);

    tipLabel = new LLabel(ui->centralwidget);
    tipLabel->setElideMode(Qt::ElideMiddle);
    tipLabel->setAlignment(Qt::AlignCenter);
    // The bar does not exist yet, so tipLine falls back to currentValue and shows " ( 0 / 0 )".
    tipLabel->setText(tipLine());

    progressBar = new LProgressBar(ui->centralwidget);
    progressBar->setOrientation(Qt::Horizontal);
    progressBar->setFixedSize(kBarSize);
    progressBar->setTextVisible(false);
    progressBar->setRange(minimum, maximum);
    progressBar->setValue(minimum);

    cancelButton = new QPushButton(tr("Cancel"), ui->centralwidget);
    cancelButton->setFixedSize(kButtonSize);
    connect(cancelButton, &QPushButton::clicked, this, &ProgressBarWindow_ZVR::slotCancelClicked);

    layout = new QVBoxLayout(ui->centralwidget);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addStretch();
    layout->addWidget(tipLabel, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(progressBar, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addStretch();
    layout->addWidget(cancelButton, 0, Qt::AlignHCenter | Qt::AlignBottom);
    // The label may shorten a long tip, but never past the window's inner width.
    tipLabel->setMaximumWidth(kBarSize.width());
}

void ProgressBarWindow_ZVR::setMergeKind(MergeKind kind)
{
    // The title bar shows the window title, so the window says which document it is making.
    setWindowTitle(kind == OfdMerge ? tr("Combining into OFD...") : tr("Combining into PDF..."));
}

void ProgressBarWindow_ZVR::setOpener(QWidget* window)
{
    opener = window;
}

QString ProgressBarWindow_ZVR::tipLine() const
{
    // progressBar is null only while initUI builds the window.
    const int value = progressBar ? progressBar->value() : currentValue;
    return QStringLiteral("%1 ( %2 / %3 )").arg(tipText).arg(value).arg(maximum);
}

void ProgressBarWindow_ZVR::showWin()
{
    moveToScreenCenter();
    show();
}

void ProgressBarWindow_ZVR::setDefaultValue(int minValue, int maxValue, QString tip)
{
    minimum = minValue;
    maximum = maxValue;
    tipText = tip;
    if (progressBar) {
        progressBar->setRange(minValue, maxValue);
        progressBar->setValue(minValue);
    }
    // The first file counts as current at once; e.g. setDefaultValue(0, 12, tip) shows "tip ( 1 /
    // 12 )".
    setCurrentValue(1);
}

void ProgressBarWindow_ZVR::setCurrentValue(int value)
{
    // Guards calls made before initUI has created the bar and label.
    if (!progressBar) {
        return;
    }
    progressBar->setValue(value);
    // Uses the value passed in rather than currentValue, which this method never updates.
    const QString line = QStringLiteral("%1 ( %2 / %3 )").arg(tipText).arg(value).arg(maximum);
    tipLabel->setText(line);
    qCDebug(lcProgressWindow) << line;
}

void ProgressBarWindow_ZVR::closeWin()
{
    minimum = 0;
    maximum = 0;
    currentValue = 0;
    tipText.clear();
    // Leaves the bar at 0 and the label without a tip before the window closes.
    setCurrentValue(0);
    close();
}

void ProgressBarWindow_ZVR::slotCancelClicked()
{
    // The window goes at once; the merge stops at its next page, and its end closes the window for good.
    minimum = 0;
    maximum = 0;
    currentValue = 0;
    tipText.clear();
    // Hides rather than closes, so the owner can still close the window when the merge ends; the
    // bar and label keep their last values.
    hide();
    emit signalCancelled();
}

void ProgressBarWindow_ZVR::closeEvent(QCloseEvent* event)
{
    // Accepting unconditionally lets closeWin's close() always take effect.
    event->accept();
}

void ProgressBarWindow_ZVR::moveToScreenCenter()
{
    QVector<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens()) {
        screens << screen->availableGeometry();
    }
    QPoint anchor;
    // A deleted opener leaves the QPointer null, so the window's own screen is used; with neither,
    // the anchor stays at (0, 0).
    if (opener) {
        anchor = opener->frameGeometry().center();
    } else if (QScreen* own = screen()) {
        anchor = own->availableGeometry().center();
    }
    move(centredPosition(screens, anchor, frameGeometry().size()));
}

QPoint ProgressBarWindow_ZVR::centredPosition(const QVector<QRect>& screens, const QPoint& anchor,
                                              const QSize& windowSize)
{
    if (screens.isEmpty()) {
        // With no screens, the window is centred on the anchor itself.
        return QPoint(anchor.x() - windowSize.width() / 2, anchor.y() - windowSize.height() / 2);
    }
    const auto holder = std::find_if(screens.cbegin(), screens.cend(),
                                     [&](const QRect& area) { return area.contains(anchor); });
    // An anchor that lies on no screen falls back to the first screen given.
    const QRect area = holder != screens.cend() ? *holder : screens.first();
    return QPoint(centredStart(area.x(), area.width(), windowSize.width()),
                  centredStart(area.y(), area.height(), windowSize.height()));
}
