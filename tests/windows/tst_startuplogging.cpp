#include "testwait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The program as it starts: its own debug messages reach the log, Qt's
// internal categories keep their defaults.
class TestStartupLogging : public QObject
{
    Q_OBJECT

private slots:
    void ownDebugKeptQtInternalsQuiet();
};

void TestStartupLogging::ownDebugKeptQtInternalsQuiet()
{
    QTemporaryDir sane;
    QVERIFY(sane.isValid());
    QFile dll(sane.filePath("dll.conf"));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SANE_CONFIG_DIR", sane.path());
    env.insert("MORVIK_VIRTUAL", "only:0");
    env.remove("QT_LOGGING_RULES");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(qEnvironmentVariable("PAGINOR_BIN_DIR") + "/FendoApp", QStringList());
    QVERIFY(program.waitForStarted(PAGINOR_GUARD_MS));
    QByteArray output;
    const QDeadlineTimer guard(paginortest::guardMs(60000));
    // Until the first discovery has ended.
    while (!output.contains("设备参数停止线程") && !guard.hasExpired()) {
        program.waitForReadyRead(200);
        output += program.readAll();
    }
    // Idle for a while, as a user would leave it.
    QTest::qWait(1000);
    output += program.readAll();
    program.terminate();
    program.waitForFinished(PAGINOR_GUARD_MS);
    output += program.readAll();

    QVERIFY2(output.contains("first paint"), output.constData());
    QVERIFY(output.contains("[Debug] [mainwindow_zvr.cpp:"));
    // Qt's own debug messages carry no source position in a release Qt.
    const QRegularExpression qtInternal("\\[Debug\\] \\[:0 ");
    QVERIFY2(!qtInternal.match(QString::fromUtf8(output)).hasMatch(), output.constData());
}

QTEST_GUILESS_MAIN(TestStartupLogging)
#include "tst_startuplogging.moc"
