#pragma once

#include "listview/listviewitemdata.h"

#include <lguiapplicationhelper.h>
#include <lwidget.h>

#include <QList>
#include <QString>
#include <QVector>

class LIconButton;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

// The device list page: a detecting page while a discovery runs, a page for
// an empty store, and one row per stored device with its Scan button. It only
// reads the device store and writes its "default" group; discoveries are the
// main window's business.
class DeviceManagerForm_ZVR : public LWidget
{
    Q_OBJECT
public:
    // The pages of mainSLayout.
    enum Page
    {
        DetectingPage = 0,
        NoDevicePage = 1,
        DeviceListPage = 2
    };
    Q_ENUM(Page)

    explicit DeviceManagerForm_ZVR(QWidget* parent = nullptr);
    ~DeviceManagerForm_ZVR() override;

    // Applies a size mode (0 normal, anything else compact) to the rows' Scan buttons.
    void SizeMode(int Mode);
    int currentPage() const;
    // The store group of a Scan click held during a discovery; empty when none.
    QString heldDeviceGroup() const { return deviceName; }
    // The Scan buttons of the current rows, in row order.
    const QVector<QPushButton*>& scanButtons() const { return vecBtn; }

    // Size mode for rows built from now on: 0 normal, 1 compact.
    static int DeviceMode;

    // Sized by the main window with the title bar's controls.
    LIconButton* refreshDevice_Button = nullptr;

signals:
    void signalShowScanForm(DeviceInfoData device);
    void signalRefreshDevice();

public slots:
    void slotGetDeviceList();
    void slotShowPage(int pageIndex);
    void slotScanButtonClicked();
    void slotRefreshDevice();
    void slotThemeTypeChanged(LGuiApplicationHelper::ColorType themeType);
    void slotSizeModeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initUI();
    QWidget* initLoadingDeviceUI();
    QWidget* initNODeviceUI();
    QWidget* initDeviceInfoUI();
    void addDeviceItem(int type, const QString& name, const QString& vendor, const QString& model, int status,
                       int number, bool recent);
    // Whether the store's "default" group names this device: the one opened last.
    static bool isRecentDevice(const DeviceInfoData& device);
    void clearRows();
    void setCtrlStyle();
    bool isDarkType() const;
    void resizeButtons(bool compact);
    // Opens the device of a store group: the scan page gets it, then the store names it default.
    void openDevice(const DeviceInfoData& device);
    // The store's device groups in the order getDeviceListInfo() lists them.
    static QStringList deviceGroups();

    // The store group of a Scan click made while a discovery ran; empty when no click is held.
    QString deviceName;
    QStackedLayout* mainSLayout = nullptr;
    QVBoxLayout* deviceListVLayout = nullptr;
    QPushButton* scanBtn = nullptr;
    QVector<QPushButton*> vecBtn;
    bool m_bSizeModeConnected = false;
};
