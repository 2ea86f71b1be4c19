#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// The channel through which another start of the program knocks on the
// instance that holds the claim: a Unix-domain stream socket at a path that
// only its owner may connect to. The connection itself is the knock; nothing
// a peer sends is read.
class LInstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit LInstanceChannel(QObject* parent = nullptr);
    ~LInstanceChannel() override;

    // Listens at path, replacing whatever a killed holder of the claim left
    // there. Only the holder of the claim that path belongs to calls this.
    bool listen(const QString& path);

    // Knocks once on the instance listening at path. Returns whether it was
    // reached.
    static bool knock(const QString& path);

signals:
    // One knock, for each connection made to the channel.
    void knocked();

private:
    void acceptPending();
    void close();

    int m_fd = -1;
    QString m_path;
    QSocketNotifier* m_notifier = nullptr;
};
