// The drawing application proxy against a service of the test's own on a
// private session bus: what goes over the wire is what the service records.

#include "drawinterface/drawinterface.h"

#include "drawservice.h"
#include "privatebus.h"
#include "testwait.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {
// This is the name the service claims and the object path it registers, and the proxy calls both.
const QString kService = QStringLiteral("com.lumetra.Draw");
const QString kPath = QStringLiteral("/com/lumetra/Draw");

// The service on a connection and a thread of its own, so that it answers
// while the test's thread waits for the reply.
class RunningService
{
public:
    // The counter gives each instance a fresh connection name, so connectToBus opens a new
    // connection instead of returning an earlier one of the same name. ok() holds only when the
    // connection, the name and the object registration all succeeded.
    RunningService(const QString& address, bool answers)
        : m_name(QStringLiteral("service-%1").arg(++s_counter)), m_service(new DrawService(answers))
    {
        m_thread.start();
        m_service->moveToThread(&m_thread);
        QDBusConnection connection = QDBusConnection::connectToBus(address, m_name);
        m_ok = connection.isConnected() && connection.registerService(kService) &&
               connection.registerVirtualObject(kPath, m_service.get());
    }
    // The object and the name are dropped before the connection closes. The inner scope releases
    // its connection copy before disconnectFromBus, and the thread is stopped last.
    ~RunningService()
    {
        {
            QDBusConnection connection(m_name);
            connection.unregisterObject(kPath);
            connection.unregisterService(kService);
        }
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }
    bool ok() const { return m_ok; }
    QList<DrawService::Call> calls() const { return m_service->calls(); }

private:
    static int s_counter;
    const QString m_name;
    QThread m_thread;
    // The service is registered by raw pointer, so it must outlive the registration, which the
    // destructor removes before this member is destroyed.
    std::unique_ptr<DrawService> m_service;
    bool m_ok = false;
};
int RunningService::s_counter = 0;
} // namespace

class TestDrawInterface : public QObject
{
    Q_OBJECT

private:
    PrivateBus bus;
    QString clientName = QStringLiteral("client");

    // Each call looks up the connection opened in initTestCase by name, and every copy shares it.
    QDBusConnection client() const { return QDBusConnection(clientName); }

private slots:
    // If the daemon cannot start, the failure shows its reason and no test runs on a missing bus.
    void initTestCase()
    {
        QVERIFY2(bus.start(), qPrintable(bus.error()));
        QVERIFY(QDBusConnection::connectToBus(bus.address(), clientName).isConnected());
    }

    void cleanupTestCase() { QDBusConnection::disconnectFromBus(clientName); }

    void interfaceName() { QCOMPARE(DrawInterface::staticInterfaceName(), "com.lumetra.Draw"); }

    void openFilesSendsBytesInOrder_data()
    {
        QTest::addColumn<QStringList>("paths");
        // The paths are deliberately out of alphabetical order, so a sorted send would fail. The
        // empty row checks that a call with no elements still carries "av".
        QTest::newRow("two paths") << QStringList{"/home/u/Downloads/scanner/b.jpg",
                                                  "/home/u/Downloads/scanner/a.png"};
        QTest::newRow("non-ASCII") << QStringList{QString::fromUtf8("/home/u/Übersicht/扫描 1.jpg")};
        QTest::newRow("empty list") << QStringList{};
    }

    void openFilesSendsBytesInOrder()
    {
        QFETCH(QStringList, paths);
        RunningService service(bus.address(), true);
        QVERIFY(service.ok());

        DrawInterface draw(kService, kPath, client(), nullptr);
        QList<QByteArray> sent;
        for (const QString& path : paths) {
            // The proxy takes bytes, so each path goes in in its local 8-bit form, and the same
            // form is expected back.
            sent << path.toLocal8Bit();
        }
        QDBusPendingReply<> reply = draw.openFiles(sent);
        reply.waitForFinished();
        QVERIFY2(!reply.isError(), qPrintable(reply.error().message()));

        const QList<DrawService::Call> calls = service.calls();
        QCOMPARE(calls.size(), 1);
        const DrawService::Call& call = calls.first();
        QCOMPARE(call.interface, QStringLiteral("com.lumetra.Draw"));
        QCOMPARE(call.member, QStringLiteral("openFiles"));
        // Both the message signature and the array's own signature must be "av", so that each path
        // travels as a variant.
        QCOMPARE(call.signature, QStringLiteral("av"));
        QCOMPARE(call.arrayElementSignature, QStringLiteral("av"));
        QVERIFY(call.everyVariantHeldBytes);
        QList<QByteArray> expected;
        for (const QString& path : paths) {
            expected << path.toLocal8Bit();
        }
        QCOMPARE(call.paths, expected);
    }

    void nonAsciiPathTravelsAsItsUtf8Bytes()
    {
        RunningService service(bus.address(), true);
        QVERIFY(service.ok());
        DrawInterface draw(kService, kPath, client(), nullptr);
        QDBusPendingReply<> reply = draw.openFiles({QString::fromUtf8("/d/é.jpg").toLocal8Bit()});
        reply.waitForFinished();
        QVERIFY(!reply.isError());
        // The tests run in a UTF-8 locale, so the local 8-bit form is UTF-8.
        QCOMPARE(service.calls().value(0).paths, QList<QByteArray>{QByteArray("/d/\xc3\xa9.jpg")});
    }

    // No service owns the name, and the private bus has nothing it could activate, so the bus
    // itself answers ServiceUnknown.
    void noServiceGivesAnErrorReply()
    {
        DrawInterface draw(kService, kPath, client(), nullptr);
        QDBusPendingReply<> reply = draw.openFiles({QByteArray("/d/a.jpg")});
        reply.waitForFinished();
        QVERIFY(reply.isError());
        QCOMPARE(reply.error().type(), QDBusError::ServiceUnknown);
    }

    void silentServiceEndsAtTheTimeOut()
    {
        RunningService service(bus.address(), false);
        QVERIFY(service.ok());
        DrawInterface draw(kService, kPath, client(), nullptr);
        // 300 ms keeps the wait short. The error is NoReply, yet the service still recorded the
        // call.
        draw.setTimeout(300);
        QDBusPendingReply<> reply = draw.openFiles({QByteArray("/d/a.jpg")});
        reply.waitForFinished();
        QVERIFY(reply.isError());
        QCOMPARE(reply.error().type(), QDBusError::NoReply);
        QCOMPARE(service.calls().size(), 1);
    }

    void nameThatIsNotUtf8TravelsAsItsBytes()
    {
        RunningService service(bus.address(), true);
        QVERIFY(service.ok());
        DrawInterface draw(kService, kPath, client(), nullptr);
        // 0xff never appears in valid UTF-8, so this checks that the bytes are sent unchanged
        // rather than converted as text.
        QDBusPendingReply<> reply = draw.openFiles({QByteArray("/d/scan\xff.jpg")});
        reply.waitForFinished();
        QVERIFY(!reply.isError());
        QCOMPARE(service.calls().value(0).paths, QList<QByteArray>{QByteArray("/d/scan\xff.jpg")});
    }

    void callReturnsBeforeTheAnswer()
    {
        RunningService service(bus.address(), false);
        QVERIFY(service.ok());
        DrawInterface draw(kService, kPath, client(), nullptr);
        QDBusPendingReply<> reply = draw.openFiles({QByteArray("/d/a.jpg")});
        // The silent service never answers; a blocking call would only come
        // back at the time-out, finished.
        QVERIFY(!reply.isFinished());
        // Once the service has recorded the call, the message has arrived, yet the reply is still
        // pending.
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, PAGINOR_GUARD_MS);
        QVERIFY(!reply.isFinished());
    }
};

// This runs the suite under a core application with no GUI, which is enough for D-Bus.
QTEST_GUILESS_MAIN(TestDrawInterface)
#include "tst_drawinterface.moc"
