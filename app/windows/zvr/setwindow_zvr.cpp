/*
 * Builds a fixed-size, application-modal tool window with two rows: the scan folder, shown
 * read-only and changed only through a folder dialog, and a switch for the finish sound. Both rows
 * take their state from the "set" group while the window is built, and the user's changes are
 * written through GlobalHelper at once. Closing hides the window and signals the owner only when
 * the folder differs from the one it opened with. Size mode and theme changes re-style the
 * controls through their slots.
 */
#include "setwindow_zvr.h"

#include "helper/globalhelper.h"
#include "helper/soundoutput.h"

#include <lbackgroundgroup.h>
#include <lfontsizemanager.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <llineedit.h>
#include <lsuggestbutton.h>
#include <lswitchbutton.h>
#include <ltitlebar.h>

#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdio>

Q_LOGGING_CATEGORY(lcSetWindow, "paginor.setwindow")

namespace {
const QString kSetGroup = QStringLiteral("set");
const QString kSavePathKey = QStringLiteral("savepath");
const QString kFinishBeepKey = QStringLiteral("finishbeep");
const QString kLogo = QStringLiteral(":/img/logo/logo-16.svg");
const QString kFolderIcon = QStringLiteral(":/img/title/scanSetPath.svg");
const QString kFolderIconDark = QStringLiteral(":/img/title/scanSetPath_dark.svg");
} // namespace

SetWindow_ZVR::SetWindow_ZVR(QWidget* parent) : LMainWindow(parent)
{
    // Keeps only the close button; the minimize and maximize hints are cleared from the flags.
    setWindowFlags((windowFlags() | Qt::Tool | Qt::WindowCloseButtonHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The window deletes itself once closed, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    initUI();
    // The window filters its own events so that mouse moves below the title bar can be swallowed
    // in eventFilter.
    installEventFilter(this);
}

SetWindow_ZVR::~SetWindow_ZVR() = default;

void SetWindow_ZVR::initUI()
{
    setFixedSize(460, 250);
    setWindowTitle(QString());
    titlebar()->setTitle(QString());
    setWindowIcon(QIcon(kLogo));
    titlebar()->setIcon(QIcon(kLogo));
    titlebar()->setMenuVisible(false);

    auto* outerLayout = new QVBoxLayout();
    outerLayout->setSpacing(2);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    auto* central = new LBackgroundGroup(outerLayout, this);
    setCentralWidget(central);

    auto* heading = new LLabel(tr("General Settings"), central);
    LFontSizeManager::instance()->bind(heading, LFontSizeManager::T5, 500);
    outerLayout->addWidget(heading);

    auto* rowsLayout = new QVBoxLayout();
    rowsLayout->setSpacing(0);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    auto* rows = new LBackgroundGroup(rowsLayout, central);
    rows->setItemSpacing(2);
    rows->setUseWidgetBackground(false);

    auto* folderRow = new QWidget(rows);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setSpacing(0);
    auto* folderLabel = new LLabel(tr("Location"), folderRow);
    LFontSizeManager::instance()->bind(folderLabel, LFontSizeManager::T6);
    savePathText = new LLineEdit(folderRow);
    savePathText->setClearButtonEnabled(false);
    // Shown, not typed: the folder button chooses the folder, so the field
    // never holds a folder that is not the one in use.
    savePathText->setReadOnly(true);
    selectSavePathBtn = new LSuggestButton(folderRow);
    selectSavePathBtn->setIconSize(QSize(31, 25));
    setFolderIcon();
    folderLayout->addWidget(folderLabel);
    folderLayout->addSpacing(10);
    folderLayout->addWidget(savePathText, 1);
    folderLayout->addSpacing(10);
    folderLayout->addWidget(selectSavePathBtn);
    rowsLayout->addWidget(folderRow);

    auto* soundRow = new QWidget(rows);
    auto* soundLayout = new QHBoxLayout(soundRow);
    soundLayout->setSpacing(0);
    auto* soundLabel = new LLabel(tr("Play a sound when completed"), soundRow);
    LFontSizeManager::instance()->bind(soundLabel, LFontSizeManager::T6);
    finishBeepSBtn = new LSwitchButton(soundRow);
    soundLayout->addWidget(soundLabel);
    soundLayout->addStretch();
    soundLayout->addWidget(finishBeepSBtn);
    rowsLayout->addWidget(soundRow);
    // The heading starts where the rows' texts start, clear of the window's edge.
    heading->setContentsMargins(folderLayout->contentsMargins().left(), 0, 0, 0);

    outerLayout->addWidget(rows);
    outerLayout->addStretch();
    // Starts in normal sizes; SizeMode switches to compact ones later.
    applySizes(false);

    QString folder = GlobalHelper::readSettingValue(kSetGroup, kSavePathKey);
    if (folder.isEmpty()) {
        // Shown only: the scan folder is created when something is saved there.
        folder =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/scanner");
    }
    savePathText->setText(folder);
    savePathText->setToolTip(folder);
    // m_path keeps the folder shown at build time, the default included, for closeEvent to
    // compare; the default itself is never written to the settings.
    m_path = folder;

    // The switch takes its state before it is connected, so opening writes nothing.
    finishBeepSBtn->setChecked(GlobalHelper::readSettingInt(kSetGroup, kFinishBeepKey) == 0);
    connect(selectSavePathBtn, &LSuggestButton::clicked, this, &SetWindow_ZVR::onBtnSelectSavePathClicked);
    connect(finishBeepSBtn, &LSwitchButton::checkedChanged, this,
            &SetWindow_ZVR::onSBtnFinishBeepCheckedChanged);
    // A theme change swaps only the folder icon between its light and dark files.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::themeTypeChanged, this,
            &SetWindow_ZVR::setFolderIcon);
}

void SetWindow_ZVR::setFolderIcon()
{
    const bool dark = LGuiApplicationHelper::instance()->themeType() == LGuiApplicationHelper::DarkType;
    selectSavePathBtn->setIcon(QIcon(dark ? kFolderIconDark : kFolderIcon));
}

void SetWindow_ZVR::showWin()
{
    show();
}

void SetWindow_ZVR::applySizes(bool compact)
{
    if (compact) {
        selectSavePathBtn->setFixedSize(28, 24);
        savePathText->setFixedHeight(23);
    } else {
        savePathText->setFixedHeight(36);
        selectSavePathBtn->setFixedSize(40, 36);
    }
}

void SetWindow_ZVR::SizeMode(int mode)
{
    // UniqueConnection lets SizeMode be called more than once without stacking connections, so
    // each size-mode change applies the sizes once.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
            &SetWindow_ZVR::slotSizeModeChanged, Qt::UniqueConnection);
    // Mode 0 is normal; any other value is compact.
    applySizes(mode != 0);
}

void SetWindow_ZVR::slotSizeModeChanged()
{
    // Follows the application's compact flag, not the mode last given to SizeMode.
    applySizes(GlobalHelper::isCompactModeLTK());
}

void SetWindow_ZVR::onBtnSelectSavePathClicked()
{
    const QString oldFolder = savePathText->text();
    QString folder = QFileDialog::getExistingDirectory(this, tr("Select a location"), oldFolder,
                                                       QFileDialog::DontUseCustomDirectoryIcons);
    // A cancelled dialog returns an empty string; falling back to the old folder makes the next
    // check return, so nothing is written.
    if (folder.isEmpty()) {
        folder = oldFolder;
    }
    // Picking the folder already shown writes nothing and logs nothing.
    if (folder == savePathText->text()) {
        return;
    }
    savePathText->setText(folder);
    savePathText->setToolTip(folder);
    // Written at once, so the choice holds even when the window is then closed with Escape.
    GlobalHelper::writeSettingValue(kSetGroup, kSavePathKey, folder);
    qCDebug(lcSetWindow) << "scan folder set to" << folder;
}

void SetWindow_ZVR::onSBtnFinishBeepCheckedChanged(bool checked)
{
    // Checked writes "0", the value the build reads as "on"; SoundOutput is then told of the
    // change.
    GlobalHelper::writeSettingValue(kSetGroup, kFinishBeepKey,
                                    checked ? QStringLiteral("0") : QStringLiteral("1"));
    SoundOutput::instance().settingChanged();
}

void SetWindow_ZVR::closeEvent(QCloseEvent* event)
{
    // The window is hidden before the signal, and accepting the event lets the close go on, which
    // deletes the window.
    hide();
    // Compared with the folder at build time, so choosing another folder and then the first one
    // again sends no signal.
    if (m_path != savePathText->text()) {
        emit signalSetWindowClosed();
    }
    event->accept();
}

void SetWindow_ZVR::keyPressEvent(QKeyEvent* event)
{
    // Every change is already written: closing is all there is to cancel.
    if (event->matches(QKeySequence::Cancel)) {
        // close() runs closeEvent, so Escape also sends the signal when the folder was changed.
        close();
        return;
    }
    LMainWindow::keyPressEvent(event);
}

bool SetWindow_ZVR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // Returning true consumes mouse moves below the title bar's height, so the window never
        // gets them; moves over the title bar go on to the base filter.
        if (move->pos().y() >= titlebar()->height()) {
            return true;
        }
        std::printf("PM_TitleBarHeight=%d\n", style()->pixelMetric(QStyle::PM_TitleBarHeight));
        std::fflush(stdout);
    }
    return LMainWindow::eventFilter(watched, event);
}
