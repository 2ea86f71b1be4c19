/*
 * Shows the scanner list as one of three stacked pages: a detecting page, an empty page and a
 * scrollable list of device rows read from the device store. slotGetDeviceList rebuilds the rows
 * each time it runs and picks the page from the store and from
 * GlobalHelper::bGetDeviceThreadIsEnd. Each row's Scan button carries its device's position in
 * getDeviceListInfo() as its object name. slotScanButtonClicked turns that position back into a
 * device. While a discovery runs, it instead holds the device's group name in deviceName until the
 * next slotGetDeviceList after the discovery ends. openDevice emits signalShowScanForm and records
 * the device in the store's default group, which isRecentDevice reads to mark rows.
 */
#include "devicemanagerform_zvr.h"

#include "helper/deviceinfohelper.h"
#include "helper/globalhelper.h"
#include "helper/inisettings.h"

#include <lapplicationhelper.h>
#include <lbackgroundgroup.h>
#include <lfontsizemanager.h>
#include <lframe.h>
#include <liconbutton.h>
#include <llabel.h>
#include <lspinner.h>

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cstdio>

namespace {
Q_LOGGING_CATEGORY(lcDeviceList, "paginor.devicelist")

const QString kDefaultGroup = QStringLiteral("default");
// Scan buttons are 140 by 36 in the normal size mode and 140 by 24 in the compact one;
// resizeButtons switches only the height.
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 36;
constexpr int kCompactButtonHeight = 24;
// Devices the last discovery did not find get this many rows at most: enough
// to pick a recent one from, and a store grown to thousands of groups does
// not hold up the list.
constexpr int kMaxStaleRows = 20;

// A group the store writer made for a device has its name and parameter
// file; anything else in the store is no device.
bool isDeviceGroup(const DeviceInfoData& device)
{
    return !device.name.isEmpty() && !device.config.isEmpty();
}

// One line of a row's text column, in a container of its own.
LLabel* addTextLine(QVBoxLayout* column, const QString& text, LFontSizeManager::SizeType size, bool elide)
{
    // Each line sits in its own container with zero margins, so the label fills its line of the
    // column; with elide on, text too long for the label is cut at the right with an ellipsis.
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new LLabel(text, container);
    LFontSizeManager::instance()->bind(label, size);
    if (elide) {
        label->setElideMode(Qt::ElideRight);
    }
    layout->addWidget(label);
    column->addWidget(container);
    return label;
}
} // namespace

// Shared by every instance; slotGetDeviceList passes it to SizeMode after each rebuild, so a
// change here shows only from the next rebuild on.
int DeviceManagerForm_ZVR::DeviceMode = 0;

DeviceManagerForm_ZVR::DeviceManagerForm_ZVR(QWidget* parent) : LWidget(parent)
{
    // initUI must run before setCtrlStyle, which sets the icon of refreshDevice_Button, and that
    // button is created inside initDeviceInfoUI.
    initUI();
    mainSLayout->setCurrentIndex(DetectingPage);
    // Theme changes reapply the style so the Refresh icon follows the light or dark variant.
    connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::themeTypeChanged, this,
            &DeviceManagerForm_ZVR::slotThemeTypeChanged);
    setCtrlStyle();
}

DeviceManagerForm_ZVR::~DeviceManagerForm_ZVR() = default;

void DeviceManagerForm_ZVR::initUI()
{
    // Pages are added in the order of the Page enum (detecting 0, no device 1, list 2), so
    // setCurrentIndex with a Page value shows the matching page; reordering these calls would mix
    // up every page switch.
    mainSLayout = new QStackedLayout;
    mainSLayout->setContentsMargins(0, 0, 0, 0);
    mainSLayout->addWidget(initLoadingDeviceUI());
    mainSLayout->addWidget(initNODeviceUI());
    mainSLayout->addWidget(initDeviceInfoUI());

    auto* background = new LBackgroundGroup(mainSLayout, this);
    auto* pageLayout = new QVBoxLayout(this);
    // A little room to the window's edges, so the rows and the Refresh button do not touch them.
    pageLayout->setContentsMargins(10, 0, 10, 10);
    pageLayout->addWidget(background);
}

QWidget* DeviceManagerForm_ZVR::initLoadingDeviceUI()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(15);
    auto* spinner = new LSpinner(page);
    spinner->setFixedSize(32, 32);
    // The spinner is started once here and left running; its page is only shown or hidden by the
    // stacked layout.
    spinner->start();
    auto* label = new LLabel(tr("Detecting scanners..."), page);
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget* DeviceManagerForm_ZVR::initNODeviceUI()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new LLabel(tr("No scanners found"), page);
    LFontSizeManager::instance()->bind(label, LFontSizeManager::T5, 500);
    layout->addWidget(label, 0, Qt::AlignCenter);
    return page;
}

QWidget* DeviceManagerForm_ZVR::initDeviceInfoUI()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new LLabel(tr("Scanners"), page);
    LFontSizeManager::instance()->bind(title, LFontSizeManager::T5, 500);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->addSpacing(30);
    header->addWidget(title, 0, Qt::AlignLeft);
    refreshDevice_Button = new LIconButton(page);
    refreshDevice_Button->setFixedSize(44, 44);
    refreshDevice_Button->setIconSize(QSize(20, 16));
    refreshDevice_Button->setToolTip(tr("Refresh"));
    refreshDevice_Button->setFocusPolicy(Qt::NoFocus);
    // The form filters the button's own events to tint its icon while it is pressed; see
    // eventFilter.
    refreshDevice_Button->installEventFilter(this);
    // UniqueConnection keeps a repeated connect of the same pair from making one click refresh
    // twice.
    connect(refreshDevice_Button, &QPushButton::clicked, this, &DeviceManagerForm_ZVR::slotRefreshDevice,
            Qt::UniqueConnection);
    header->addWidget(refreshDevice_Button, 1, Qt::AlignRight);
    layout->addLayout(header);
    layout->setAlignment(header, Qt::AlignTop);

    auto* scroll = new QScrollArea(page);
    scroll->setFrameShape(QFrame::NoFrame);
    // widgetResizable lets the rows frame resize with the view, so the rows stretch to the scroll
    // area's width.
    scroll->setWidgetResizable(true);
    auto* rows = new LFrame(scroll);
    rows->setFrameShape(QFrame::NoFrame);
    rows->setObjectName(QStringLiteral("DeviceListWidget"));
    deviceListVLayout = new QVBoxLayout(rows);
    deviceListVLayout->setSpacing(10);
    deviceListVLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    return page;
}

int DeviceManagerForm_ZVR::currentPage() const
{
    return mainSLayout->currentIndex();
}

QStringList DeviceManagerForm_ZVR::deviceGroups()
{
    // Row numbers index this list just as they index getDeviceListInfo(); the default group holds
    // the last opened device and is no row of its own.
    QStringList groups = IniSettings::groups(DeviceInfoHelper::getDeviceListInfoFilePath());
    groups.removeAll(kDefaultGroup);
    return groups;
}

void DeviceManagerForm_ZVR::clearRows()
{
    // The button pointers are dropped first because deleting the row widgets below also deletes
    // their buttons. Every layout item, the closing stretch too, is taken out and deleted; a
    // stretch has no widget, and deleting a null pointer does nothing.
    vecBtn.clear();
    scanBtn = nullptr;
    while (QLayoutItem* item = deviceListVLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void DeviceManagerForm_ZVR::slotGetDeviceList()
{
    const QList<DeviceInfoData> devices = DeviceInfoHelper::getDeviceListInfo();
    qCWarning(lcDeviceList) << "获取到的设备数量：" << devices.size();
    if (devices.isEmpty()) {
        // An empty store during a discovery means nothing is known yet, not
        // that nothing is there: the page says so only once the discovery has reported.
        mainSLayout->setCurrentIndex(GlobalHelper::bGetDeviceThreadIsEnd ? NoDevicePage : DetectingPage);
        return;
    }
    mainSLayout->setCurrentIndex(DeviceListPage);
    clearRows();
    int staleRows = 0;
    for (int i = 0; i < devices.size(); ++i) {
        const DeviceInfoData& d = devices.at(i);
        // Non-idle devices are counted, and the count grows only for real device groups, so stored
        // non-device groups never use up the limit. With 25 stale devices the first 20 get rows,
        // the other 5 are skipped and staleRows ends at 25.
        if (!isDeviceGroup(d) || (d.status != 0 && ++staleRows > kMaxStaleRows)) {
            continue;
        }
        // A scanner (type 0) is titled by its devType when it has one; any other device is titled
        // by its stored name.
        const QString title = d.type == 0 && !d.devType.isEmpty() ? d.devType : d.name;
        // i is the device's position in the full list, skipped entries included, so the Scan
        // button finds the same device again in a fresh getDeviceListInfo().
        addDeviceItem(d.type, title, d.vendor, d.model, d.status, i, isRecentDevice(d));
    }
    // No row was built when every stored entry failed isDeviceGroup, so such a store shows as
    // empty.
    if (vecBtn.isEmpty()) {
        mainSLayout->setCurrentIndex(NoDevicePage);
        return;
    }
    if (staleRows > kMaxStaleRows) {
        qCWarning(lcDeviceList) << staleRows << "devices not found now are stored;" << kMaxStaleRows
                                << "of them are listed";
    }
    // The stretch keeps the rows at the top when they do not fill the scroll area.
    deviceListVLayout->addStretch();
    // The rows are new, so their buttons get the size mode here.
    SizeMode(DeviceMode);
    setCtrlStyle();
    std::printf("DeviceMode=%d\n", DeviceMode);
    std::fflush(stdout);

    // A click held during the discovery opens its device now that the whole
    // discovery has written the store, and only when the device is idle.
    if (deviceName.isEmpty() || !GlobalHelper::bGetDeviceThreadIsEnd) {
        return;
    }
    // The hold is cleared before the checks, so a device that is gone or busy is dropped, not
    // retried on a later rebuild.
    const QString held = deviceName;
    deviceName.clear();
    // The held name is looked up again because the discovery may have moved its group to another
    // position; the bounds check also covers a group list and device list of different lengths.
    const int row = deviceGroups().indexOf(held);
    if (row < 0 || row >= devices.size()) {
        qCWarning(lcDeviceList) << "the held device" << held << "is no longer stored";
        return;
    }
    if (devices.at(row).status != 0) {
        qCWarning(lcDeviceList) << "the held device" << held << "was not found; it is not opened";
        return;
    }
    openDevice(devices.at(row));
}

bool DeviceManagerForm_ZVR::isRecentDevice(const DeviceInfoData& device)
{
    // The model alone is shared by every scanner of a kind: the device opened
    // last is the one of that name and type.
    const QString store = DeviceInfoHelper::getDeviceListInfoFilePath();
    const QString name = DeviceInfoHelper::readValue(store, kDefaultGroup, QStringLiteral("name"));
    const QString type = DeviceInfoHelper::readValue(store, kDefaultGroup, QStringLiteral("type"));
    const QString model = DeviceInfoHelper::readValue(store, kDefaultGroup, QStringLiteral("model"));
    // An empty stored name means no device has been opened, so no row is marked. The type is
    // stored as text, hence the number-to-string comparison.
    return !name.isEmpty() && device.name == name && type == QString::number(device.type) &&
           device.model == model;
}

void DeviceManagerForm_ZVR::addDeviceItem(int type, const QString& name, const QString& vendor,
                                          const QString& model, int status, int number, bool recent)
{
    // Row layout, left to right: a 10-pixel gap, a 64 by 64 icon, a 20-pixel gap, the three text
    // lines taking the spare width, a stretch and the Scan button.
    auto* row = new QGroupBox;
    row->setTitle(QString());
    auto* layout = new QHBoxLayout(row);

    auto* leftGap = new LLabel(row);
    leftGap->setFixedWidth(10);
    layout->addWidget(leftGap);

    auto* icon = new LLabel(row);
    icon->setFixedSize(64, 64);
    // Type 0 gets the scanner icon; any other type gets the camera icon.
    icon->setPixmap(QPixmap::fromImage(QImage(type == 0 ? QStringLiteral(":/img/scannerIcon.svg")
                                                        : QStringLiteral(":/img/cameraIcon.svg"))));
    layout->addWidget(icon);

    auto* iconGap = new LLabel(row);
    iconGap->setFixedWidth(20);
    layout->addWidget(iconGap);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    addTextLine(column, name, LFontSizeManager::T6, true);
    // With vendor X and model Y the line reads the Model: label followed directly by "X Y".
    addTextLine(column, QStringLiteral("%1%2 %3").arg(tr("Model:"), vendor, model), LFontSizeManager::T7,
                true);
    // Status 0 shows as idle and 1 as busy; any other value shows as disconnected.
    QString statusText = status == 0 ? tr("Idle") : status == 1 ? tr("Busy") : tr("Disconnected");
    if (recent) {
        // A recent idle device reads " Idle (Recent)" after the Status: label.
        statusText = QStringLiteral(" %1 %2").arg(statusText, tr("(Recent)"));
    }
    addTextLine(column, QStringLiteral("%1%2").arg(tr("Status:"), statusText), LFontSizeManager::T7, false);
    layout->addLayout(column, 1);
    layout->addStretch();

    scanBtn = new QPushButton(tr("Scan"), row);
    // The object name carries the row number that slotScanButtonClicked parses back; the button is
    // clickable only for an idle device.
    scanBtn->setObjectName(QString::number(number));
    scanBtn->setFixedSize(kButtonWidth, kButtonHeight);
    scanBtn->setEnabled(status == 0);
    connect(scanBtn, &QPushButton::clicked, this, &DeviceManagerForm_ZVR::slotScanButtonClicked);
    layout->addWidget(scanBtn);
    // scanBtn ends up naming the last row's button; vecBtn keeps all of them for resizeButtons.
    vecBtn.append(scanBtn);

    deviceListVLayout->addWidget(row);
}

void DeviceManagerForm_ZVR::slotShowPage(int pageIndex)
{
    mainSLayout->setCurrentIndex(pageIndex);
}

void DeviceManagerForm_ZVR::slotScanButtonClicked()
{
    // sender() is null when the slot is called directly rather than through a signal. A
    // non-numeric object name is ignored as well.
    const QObject* button = sender();
    if (!button) {
        return;
    }
    bool ok = false;
    const int row = button->objectName().toInt(&ok);
    if (!ok) {
        return;
    }
    if (!GlobalHelper::bGetDeviceThreadIsEnd) {
        // The row may move while the discovery rewrites the store: the click
        // is held by the device's group.
        const QStringList groups = deviceGroups();
        if (row >= 0 && row < groups.size()) {
            deviceName = groups.at(row);
        }
        // The detecting page stays up until a slotGetDeviceList after the discovery opens the held
        // device or switches the page.
        mainSLayout->setCurrentIndex(DetectingPage);
        return;
    }
    // A direct click drops any hold, so an earlier held device is not opened later as well.
    deviceName.clear();
    const QList<DeviceInfoData> devices = DeviceInfoHelper::getDeviceListInfo();
    // The row is checked against a fresh read of the store, which may now be shorter than the list
    // the rows were built from.
    if (row >= 0 && row < devices.size()) {
        openDevice(devices.at(row));
    }
}

void DeviceManagerForm_ZVR::openDevice(const DeviceInfoData& device)
{
    // The signal goes out before the default group is written, so a directly connected slot still
    // finds the previous device as default while it runs.
    emit signalShowScanForm(device);
    const QString store = DeviceInfoHelper::getDeviceListInfoFilePath();
    DeviceInfoHelper::writeValue(store, kDefaultGroup, QStringLiteral("name"), device.name);
    DeviceInfoHelper::writeValue(store, kDefaultGroup, QStringLiteral("model"), device.model);
    DeviceInfoHelper::writeValue(store, kDefaultGroup, QStringLiteral("type"), QString::number(device.type));
    DeviceInfoHelper::writeValue(store, kDefaultGroup, QStringLiteral("config"), device.config);
    DeviceInfoHelper::writeValue(store, kDefaultGroup, QStringLiteral("index"),
                                 QString::number(device.index));
    DeviceInfoHelper::writeValue(store, kDefaultGroup, QStringLiteral("status"),
                                 QString::number(device.status));
}

void DeviceManagerForm_ZVR::slotRefreshDevice()
{
    // The detecting page stays until slotGetDeviceList or slotShowPage switches away from it.
    mainSLayout->setCurrentIndex(DetectingPage);
    emit signalRefreshDevice();
}

void DeviceManagerForm_ZVR::slotThemeTypeChanged(LGuiApplicationHelper::ColorType themeType)
{
    Q_UNUSED(themeType)
    setCtrlStyle();
}

bool DeviceManagerForm_ZVR::isDarkType() const
{
    return LGuiApplicationHelper::instance()->themeType() == LGuiApplicationHelper::DarkType;
}

void DeviceManagerForm_ZVR::setCtrlStyle()
{
    refreshDevice_Button->setIcon(QIcon(isDarkType() ? QStringLiteral(":/img/refresh_device_dark.svg")
                                                     : QStringLiteral(":/img/refresh_device.svg")));
}

bool DeviceManagerForm_ZVR::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled button gets no tint. On press the current icon is recolored with the palette's
    // highlight colour, and on release setCtrlStyle restores the theme icon. Every event is still
    // passed on to LWidget::eventFilter, so the button keeps its clicks.
    if (watched == refreshDevice_Button && refreshDevice_Button->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const QColor highlight =
                LApplicationHelper::instance()->palette(this).brush(QPalette::Highlight).color();
            refreshDevice_Button->setIcon(
                GlobalHelper::setIconColor(refreshDevice_Button->icon(), highlight));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            setCtrlStyle();
        }
    }
    return LWidget::eventFilter(watched, event);
}

void DeviceManagerForm_ZVR::resizeButtons(bool compact)
{
    for (QPushButton* button : qAsConst(vecBtn)) {
        button->setFixedSize(kButtonWidth, compact ? kCompactButtonHeight : kButtonHeight);
    }
}

void DeviceManagerForm_ZVR::SizeMode(int Mode)
{
    // The size-mode signal is connected on the first call only, so repeated rebuilds add no
    // duplicate connections.
    if (!m_bSizeModeConnected) {
        connect(LGuiApplicationHelper::instance(), &LGuiApplicationHelper::sizeModeChanged, this,
                &DeviceManagerForm_ZVR::slotSizeModeChanged);
        m_bSizeModeConnected = true;
    }
    // Mode 0 gives the normal height; any other value gives the compact 24.
    resizeButtons(Mode != 0);
}

void DeviceManagerForm_ZVR::slotSizeModeChanged()
{
    // Later changes follow the application's current mode, not DeviceMode.
    resizeButtons(GlobalHelper::isCompactModeLTK());
}
