#pragma once

#include "linstanceanswer.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <thread>
#include <vector>

// The channel through which another start of the program knocks on the
// instance that holds the claim: a Unix-domain stream socket at a path that
// only its owner may connect to. The connection itself is the knock; nothing
// a peer sends is read. Every knock is answered at once with the holder's
// answer (LInstanceAnswer), from a thread of the channel's own, so that a
// holder whose event loop is busy or has ended still answers. While the
// holder is closing, the starts that knocked stay connected: each later
// answer is sent to them, and their connection ends when the holder has
// given the claim up, or with the holder's process.
class LInstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit LInstanceChannel(QObject* parent = nullptr);
    ~LInstanceChannel() override;

    // Listens at path, replacing whatever a killed holder of the claim left
    // there. Only the holder of the claim that path belongs to calls this.
    bool listen(const QString& path);
    // Stops taking knocks and removes the path; the starts kept connected
    // stay so until the channel is deleted.
    void stopListening();

    // The answer every knock gets from now on; it is sent to the starts kept
    // connected too. "running" at first.
    void setAnswer(const LInstanceAnswer& answer);

    // Knocks once on the instance listening at path and reads its answer.
    // When it says it is closing and keptConnection is given, the connection
    // is left open (non-blocking) in it for the later answers and its end;
    // otherwise *keptConnection is -1.
    static LInstanceAnswer knock(const QString& path, int* keptConnection = nullptr);

signals:
    // One knock, for each connection made to the channel; delivered in the channel's thread of affinity.
    void knocked();

private:
    // The channel's own thread: takes every knock and answers it.
    void acceptLoop();
    void acceptPending();
    // Sends the answer to a start; false when it cannot take it.
    bool sendAnswer(int peer) const;
    void closePeers();

    int m_fd = -1;
    // Written to end the accepting thread.
    int m_wake[2] = {-1, -1};
    QString m_path;
    std::thread m_acceptor;
    std::mutex m_mutex;
    QByteArray m_answer;
    bool m_keepPeers = false;
    std::vector<int> m_peers;
};
