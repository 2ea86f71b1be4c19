#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

// Stands in for the drawing application: records every call it gets, with the
// message's own signature and the raw argument values, and answers it (or,
// when told to, never answers, or holds the answer until the test releases it).
class DrawService : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Call
    {
        QString interface;
        QString member;
        QString signature;
        QString arrayElementSignature;
        QList<QByteArray> paths; // each variant's bytes, in order
        bool everyVariantHeldBytes = true;
    };

    explicit DrawService(bool answers) : m_answers(answers) {}

    // Calls from now on are kept unanswered until release().
    void holdAnswers();
    // Answers every held call: with the D-Bus error when a name is given,
    // else with an empty reply. Returns how many calls were answered.
    int release(const QString& errorName = QString(), const QString& errorText = QString());

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    QList<Call> calls() const;

private:
    const bool m_answers;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
    bool m_holding = false;
    QList<QPair<QDBusMessage, QDBusConnection>> m_held;
};
