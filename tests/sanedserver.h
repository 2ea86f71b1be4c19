#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// A network scanner of the suites' own: a private saned on a loopback address
// of its own, serving SANE's test backend with one device, and the SANE
// configuration of a client that reaches it through the net backend only
// (clientConfigDir, for SANE_CONFIG_DIR).
//
// SANE's net backend reaches a server only at the port of the "sane-port"
// service (6566), so each server gets a free address in 127.0.0.0/8 instead of
// a port of its own. saned serves every connection in a process of its own:
// the faults are made on that process, killed (a connection that dies) or
// stopped (a server that goes silent).
class SanedServer
{
public:
    // Writes both configurations into folder (made when missing). testConf:
    // lines for the test backend's configuration (the default values of its
    // options), e.g. a slow transfer.
    explicit SanedServer(const QString& folder, const QString& testConf = QString());
    ~SanedServer();
    SanedServer(const SanedServer&) = delete;
    SanedServer& operator=(const SanedServer&) = delete;

    // saned's path, empty when it is not installed.
    static QString program();

    // Starts the server and waits until it listens; false, with why, when it does not.
    bool start(QString& why);
    // Ends the server and every connection it serves, as a server that goes
    // away does; start makes it anew on the same address.
    void stop();

    QString clientConfigDir() const { return m_folder + QStringLiteral("/client"); }
    QString address() const { return m_address; }
    // The device as the client lists it.
    QString deviceName() const { return QStringLiteral("net:%1:test:0").arg(m_address); }
    qint64 pid() const;

    // The process that serves a connection of the server with pid listener
    // now; 0 when none does.
    static qint64 connectionOf(qint64 listener);
    // Sends signal to it; false when there is none.
    static bool signalConnection(qint64 listener, int signal);

private:
    bool pickAddress(QString& why);
    bool writeConfig(QString& why) const;

    QString m_folder;
    QString m_testConf;
    QString m_address;
    std::unique_ptr<QProcess> m_process;
};
