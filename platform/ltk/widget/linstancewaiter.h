#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// A start of the program that found the claim held by an instance that is
// closing: it listens to that instance's answers on the connection its knock
// left open, and once the connection ends (the instance has given the claim
// up, or its process ended) it claims the instance. Should another start have
// claimed it first and run, this one gives up; its knock has then brought that
// one's window forward. Nothing here waits: the GUI thread goes on.
class LInstanceWaiter : public QObject
{
    Q_OBJECT
public:
    // How long the holder may stay out of reach while it still holds the claim
    // (between giving up its channel and its claim, or while its ended process
    // is not yet reaped) before this start gives up.
    static constexpr int kUnreachableBoundMs = 10000;

    // connection: the open connection of the knock that found the holder
    // closing; claim: tries the claim once.
    LInstanceWaiter(const QString& socketPath, int connection, std::function<bool()> claim,
                    QObject* parent = nullptr);
    ~LInstanceWaiter() override;

signals:
    // What the closing holder still finishes, each time it says so.
    void tasksChanged(const QStringList& tasks);
    // The claim is this start's now.
    void claimed();
    // A running instance holds the claim; this start ends.
    void refused();

private:
    void watch(int connection);
    void readAnswers();
    void endConnection();
    void tryClaim();

    QString m_socketPath;
    std::function<bool()> m_claim;
    int m_connection = -1;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
    QTimer m_retry;
    QElapsedTimer m_unreachable;
};
