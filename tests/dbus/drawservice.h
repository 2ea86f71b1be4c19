#pragma once

#include <QByteArray>
#include <QDBusVirtualObject>
#include <QList>
#include <QMutex>
#include <QString>

// Stands in for the drawing application: records every call it gets, with the
// message's own signature and the raw argument values, and answers it (or,
// when told to, never answers).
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

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    QList<Call> calls() const;

private:
    const bool m_answers;
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
