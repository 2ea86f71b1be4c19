#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// Once the window is closed, the program waits only for its workers to leave
// the devices: the page being acquired is finished and saved, then the
// scanner is closed. A device that stops answering (a USB scanner that locks
// up, a network scanner gone in the middle of a page, a race inside a
// backend) would make that wait endless, with the program hidden and holding
// its single instance, so no later start could open a window. The watch ends
// the program once a call into the scanner library has not returned within
// kAnswerBound, or once the page being scanned has had no data for as long
// (a network scanner whose connection died answers its reads at once, but
// with nothing); every page saved and every setting are on disk by then.
class DeviceAnswerWatch : public QObject
{
    Q_OBJECT
public:
    // Long enough for a slow scanner to park, warm its lamp or feed a sheet.
    static constexpr std::chrono::seconds kAnswerBound{30};

    // The exit status of a program that ended without a device's answer.
    enum class EndCode
    {
        DeviceDidNotAnswer = 3
    };

    explicit DeviceAnswerWatch(QObject* parent = nullptr);

    // Looks at the library's call under way from now on, on the GUI thread;
    // it never waits for a worker or a backend.
    void start();

private:
    void look();

    QTimer m_timer;
};
