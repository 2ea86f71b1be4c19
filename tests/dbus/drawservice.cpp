/*
 * Acts as a recording D-Bus object for the tests. handleMessage turns each method call into a
 * Call, reading the bytes from every variant of a lone array argument. It appends the Call under
 * the mutex, then either keeps the message and its connection while holding or sends an empty
 * reply if the service was built to answer. calls() returns a copy of the record. holdAnswers()
 * starts holding, and release() stops it and answers whatever was kept.
 */
#include "drawservice.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMutexLocker>

QString DrawService::introspect(const QString&) const
{
    // The path argument is ignored, so every path describes the same single method, which takes an
    // array of variants.
    return QStringLiteral("<interface name=\"com.lumetra.Draw\">"
                          "<method name=\"openFiles\"><arg direction=\"in\" type=\"av\"/></method>"
                          "</interface>");
}

bool DrawService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false leaves signals, replies and errors to other handlers, and none of them is
    // recorded.
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    Call call;
    call.interface = message.interface();
    call.member = message.member();
    call.signature = message.signature();
    // Only a single argument that arrives still unparsed as a QDBusArgument is walked; any other
    // shape is recorded with its names and signature but no paths.
    if (message.arguments().size() == 1 && message.arguments().at(0).canConvert<QDBusArgument>()) {
        const QDBusArgument array = message.arguments().at(0).value<QDBusArgument>();
        // Read before beginArray, this is the whole array's signature, "av" for the proxy's calls.
        call.arrayElementSignature = array.currentSignature();
        array.beginArray();
        while (!array.atEnd()) {
            QDBusVariant variant;
            array >> variant;
            // Bytes come out of a variant as a byte array; a D-Bus string would be a QString.
            const QVariant value = variant.variant();
            if (value.userType() != QMetaType::QByteArray) {
                call.everyVariantHeldBytes = false;
            }
            call.paths << value.toByteArray();
        }
        array.endArray();
    }
    {
        QMutexLocker locker(&m_mutex);
        m_calls << call;
        // The Call is already recorded, so a held or silently dropped call still counts in
        // calls().
        if (m_holding) {
            m_held.append({message, connection});
            return true;
        }
    }
    // With answers off and nothing held, no reply is sent at all, and the caller ends at its own
    // time-out.
    if (m_answers) {
        connection.send(message.createReply());
    }
    return true;
}

QList<DrawService::Call> DrawService::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

void DrawService::holdAnswers()
{
    QMutexLocker locker(&m_mutex);
    m_holding = true;
}

int DrawService::release(const QString& errorName, const QString& errorText)
{
    QList<QPair<QDBusMessage, QDBusConnection>> held;
    {
        QMutexLocker locker(&m_mutex);
        m_holding = false;
        // The swap empties m_held under the lock, and the replies go out after it is released. A
        // call arriving meanwhile finds holding off and is answered at once.
        held.swap(m_held);
    }
    for (auto& [message, connection] : held) {
        connection.send(errorName.isEmpty() ? message.createReply()
                                            : message.createErrorReply(errorName, errorText));
    }
    // This is 0 when nothing was held.
    return held.size();
}
