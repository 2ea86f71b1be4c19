/*
 * Runs a dbus-daemon of the test's own. start() writes a session configuration that listens on a
 * socket in the temporary folder, launches the daemon in the foreground and reads back the address
 * it prints. address() holds a value only after start() returns true, and error() gives the reason
 * otherwise. The destructor stops the daemon.
 */
#include "privatebus.h"
#include "testwait.h"

#include <QFile>

PrivateBus::~PrivateBus()
{
    // The daemon is asked to stop first and killed only if it has not exited within the guard
    // time, so it never outlives the test.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(PAGINOR_GUARD_MS)) {
            m_daemon.kill();
            m_daemon.waitForFinished(PAGINOR_GUARD_MS);
        }
    }
}

bool PrivateBus::start()
{
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // The policy lets any name be owned and any destination be called, so the test's service can
    // claim its name.
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>session</type>\n"
               "  <listen>unix:dir=" +
               m_folder.path().toUtf8() +
               "</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n");
    file.close();

    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(PAGINOR_GUARD_MS)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return false;
    }
    // This loops until a whole line has arrived. A guard period with no output fails, with the
    // daemon's error output as the reason.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(PAGINOR_GUARD_MS)) {
            m_error = QStringLiteral("dbus-daemon printed no address: ") +
                      QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return false;
        }
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // An empty printed line counts as failure, even though the daemon started.
    return !m_address.isEmpty();
}
