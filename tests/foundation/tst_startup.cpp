#include "helper/globalhelper.h"
#include "testwait.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

// The built program, started as a user would start it: single instance,
// translations by locale, and the first-start settings file.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    static QString binDir() { return qEnvironmentVariable("PAGINOR_BIN_DIR"); }

    static bool waitForOutput(QProcess& process, QByteArray& seen, const QByteArray& needle, int ms)
    {
        const QDeadlineTimer guard(paginortest::guardMs(ms));
        while (!seen.contains(needle) && !guard.hasExpired() && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(200);
            seen += process.readAllStandardError();
        }
        seen += process.readAllStandardError();
        return seen.contains(needle);
    }

private slots:
    void secondStartActivatesTheFirst()
    {
        const QString program = binDir() + QStringLiteral("/FendoApp");
        QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

        QProcess first;
        first.start(program, QStringList());
        QVERIFY(first.waitForStarted(PAGINOR_GUARD_MS));
        QByteArray firstLog;
        // The log path is announced once the instance is claimed and logging runs.
        QVERIFY2(waitForOutput(first, firstLog, "current system's language", 60000), firstLog.constData());
        QVERIFY2(waitForOutput(first, firstLog, QByteArray("日志路径"), 60000), firstLog.constData());

        QProcess second;
        second.start(program, QStringList());
        QVERIFY(second.waitForFinished(paginortest::guardMs(60000)));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255);

        QVERIFY2(waitForOutput(first, firstLog, "activated the window", 30000), firstLog.constData());
        QVERIFY(firstLog.contains("Paginor"));
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished(PAGINOR_GUARD_MS);

        // The first start left the settings file with its one key.
        QSettings settings(GlobalHelper::getSettingFilePath(), QSettings::IniFormat);
        QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("set/savepath")});
    }

    void translationByLocaleName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("file");
        QTest::newRow("zh_CN") << "zh_CN"
                               << "translations/paginorts_zh_CN.qm";
        QTest::newRow("zh_HK") << "zh_HK"
                               << "translations/paginorts_zh_HK.qm";
        QTest::newRow("zh_TW") << "zh_TW"
                               << "translations/paginorts_zh_TW.qm";
        QTest::newRow("en_US") << "en_US"
                               << "translations/paginorts_en_US.qm";
        QTest::newRow("bo_CN") << "bo_CN"
                               << "translations/paginorts_bo.qm";
        QTest::newRow("ug_CN") << "ug_CN"
                               << "translations/paginorts_ug.qm";
        QTest::newRow("en_GB has none") << "en_GB"
                                        << "";
        QTest::newRow("zh_SG has none") << "zh_SG"
                                        << "";
        QTest::newRow("bo alone has none") << "bo"
                                           << "";
    }

    void translationByLocaleName()
    {
        QFETCH(QString, locale);
        QFETCH(QString, file);
        QCOMPARE(GlobalHelper::translationFileForLocale(locale), file);
        if (!file.isEmpty()) {
            QVERIFY2(QFileInfo::exists(binDir() + QLatin1Char('/') + file), qPrintable(file));
        }
    }

    void chineseTranslationsAreReal_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("simplified") << "paginorts_zh_CN.qm" << QStringLiteral("扫描");
        QTest::newRow("traditional HK") << "paginorts_zh_HK.qm" << QStringLiteral("掃描");
        QTest::newRow("traditional TW") << "paginorts_zh_TW.qm" << QStringLiteral("掃描");
    }

    void chineseTranslationsAreReal()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QTranslator translator;
        QVERIFY(translator.load(binDir() + QStringLiteral("/translations/") + file));
        const QString text = translator.translate(
            "QObject", "Paginor is a scanner management tool that supports a variety of scanning devices.");
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    // Texts a user meets that come from the toolkit layer or are tool tips:
    // each has its translation in every shipped Chinese language.
    void shownTextsAreTranslated_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        const QList<QPair<QString, QString>> texts = {
            {"LFileIconProvider", "OFD document"},
            {"LFileIconProvider", "Folder"},
            {"LFileIconProvider", "File"},
            {"LFileIconProvider", "%1 file"},
            {"LTitlebar", "Menu"},
            {"LTitlebar", "Minimize"},
            {"LTitlebar", "Maximize"},
            {"LTitlebar", "Restore"},
            {"LTitlebar", "Close"},
            {"ScanForm_ZVR", "Fit"},
            {"ScanForm_ZVR", "Zoom in"},
            {"ScanForm_ZVR", "Zoom out"},
            {"ScanForm_ZVR", "Rotate left"},
            {"ScanForm_ZVR", "Rotate right"},
            {"ScanForm_ZVR", "Crop"},
        };
        for (const char* file : {"paginorts_zh_CN.qm", "paginorts_zh_HK.qm", "paginorts_zh_TW.qm"}) {
            for (const auto& text : texts) {
                QTest::addRow("%s %s %s", file, qPrintable(text.first), qPrintable(text.second))
                    << file << text.first << text.second;
            }
        }
    }

    void shownTextsAreTranslated()
    {
        QFETCH(QString, file);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QTranslator translator;
        QVERIFY(translator.load(binDir() + QStringLiteral("/translations/") + file));
        const QString text = translator.translate(qPrintable(context), qPrintable(source));
        QVERIFY2(!text.isEmpty() && text != source, qPrintable(text));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
