#include "windows/zvr/deviceanswerwatch.h"

#include <braviksdk.h>

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcAnswerWatch, "paginor.device.answer")

// How often the call under way is looked at: the program ends within a
// second of the bound.
constexpr std::chrono::milliseconds kLookInterval{1000};
} // namespace

DeviceAnswerWatch::DeviceAnswerWatch(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kLookInterval);
    connect(&m_timer, &QTimer::timeout, this, &DeviceAnswerWatch::look);
}

void DeviceAnswerWatch::start()
{
    if (m_timer.isActive()) {
        return;
    }
    qCDebug(lcAnswerWatch)
        << "the program ends once its workers have left the devices, or once a device has not"
        << "answered for" << kAnswerBound.count() << "s";
    m_timer.start();
    look();
}

void DeviceAnswerWatch::look()
{
    char device[1024] = {};
    char call[256] = {};
    long elapsedMs = 0;
    if (GetPendingCall(device, call, elapsedMs) != ERROR_GOOD ||
        std::chrono::milliseconds(elapsedMs) < kAnswerBound) {
        return;
    }
    const QString name = QString::fromUtf8(device);
    const QString who = name.isEmpty() ? QStringLiteral("the scanner library")
                                       : QStringLiteral("the scanner \"%1\"").arg(name);
    const QString seconds = QString::number(elapsedMs / 1000);
    // A device whose reads return without data answers, but no page comes of it.
    const QString what =
        std::strcmp(call, BRAVIKSDK_CALL_NO_DATA) == 0
            ? QStringLiteral("no data came for %1 s, though sane_read returns").arg(seconds)
            : QStringLiteral("%1 has not returned for %2 s").arg(QString::fromUtf8(call), seconds);
    qCCritical(lcAnswerWatch).noquote()
        << QStringLiteral("%1 did not answer: %2; the program ends without it").arg(who, what);
    std::fflush(stdout);
    std::fflush(stderr);
    // Not a return to main(): the worker inside the backend cannot be joined,
    // and the destructors and exit handlers of the libraries it is inside
    // would run under it. Nothing is left to save: the pages are saved as
    // they come and every setting is written when it is changed.
    std::_Exit(static_cast<int>(EndCode::DeviceDidNotAnswer));
}
