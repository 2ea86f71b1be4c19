#include "helper/globalhelper.h"
#include "testwait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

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

    // Starts the program, waits for its log to tell needle and takes what it has mapped then;
    // false when the start or the line did not come.
    static bool mappedOnceLogged(const QByteArray& needle, QByteArray& log, QByteArray& mapped)
    {
        QProcess app;
        app.start(binDir() + QStringLiteral("/FendoApp"), QStringList());
        if (!app.waitForStarted(PAGINOR_GUARD_MS)) {
            return false;
        }
        const bool told = waitForOutput(app, log, needle, 60000);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(app.processId()));
        mapped = maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
        app.kill();
        app.waitForFinished();
        return told;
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

    // A run killed while writing a page left its hidden temporary files and
    // a private folder; the next start removes them, and nothing else.
    void leftoversOfAKilledRunGoAtStart()
    {
        const QString scans = QDir::homePath() + QStringLiteral("/my scans");
        QVERIFY(QDir().mkpath(scans));
        GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("savepath"), scans);
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QStringList ours{".20261216050000123-Ab12Cd.jpg", ".20261216050000123(1)-x9Y8z7.pdf",
                               ".20261216050000123-000000.ofd"};
        const QStringList others{".notes-Ab12Cd.jpg", "20261216050000123-Ab12Cd.jpg",
                                 ".20261216050000123-Ab12Cd.jpg.txt", ".2026121605000012-Ab12Cd.jpg",
                                 "kept.jpg"};
        for (const QString& name : ours + others) {
            QFile file(scans + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A link of our shape points at a user's file: the link is no leftover of ours.
        QVERIFY(QFile::link(scans + QStringLiteral("/kept.jpg"),
                            scans + QStringLiteral("/.20261216050000123-Link00.jpg")));
        QDir tmp(temporary.path());
        QVERIFY(tmp.mkpath(QStringLiteral("paginor-scan-Ab12Cd/sub")));
        QFile page(tmp.filePath(QStringLiteral("paginor-scan-Ab12Cd/20261216050000123(0).jpg")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QVERIFY(tmp.mkpath(QStringLiteral("paginor-scan-kept")));
        QVERIFY(tmp.mkpath(QStringLiteral("paginor-test-Ab12Cd")));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        program.setProcessEnvironment(environment);
        program.start(binDir() + QStringLiteral("/FendoApp"), QStringList());
        QVERIFY(program.waitForStarted());
        QByteArray log;
        const bool done = waitForOutput(program, log, "leftovers of an earlier run removed", 60000);
        program.kill();
        program.waitForFinished();
        QVERIFY2(done, log.constData());

        QStringList expected = others;
        expected << QStringLiteral(".20261216050000123-Link00.jpg");
        expected.sort();
        QCOMPARE(QDir(scans).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
        QCOMPARE(tmp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"paginor-scan-kept", "paginor-test-Ab12Cd"}));
    }

    // What serves only later stays out of the process until then: the window
    // paints without the libraries of the sound output, the PDF renderer, the
    // PDF writer and the OFD documents, and the single instance needs no
    // network library.
    void laterPartsAreNotLoadedAtStart()
    {
        QByteArray log;
        QByteArray mapped;
        QVERIFY2(mappedOnceLogged("first paint", log, mapped), log.constData());
        QVERIFY(mapped.contains("FendoApp"));
        for (const char* library : {"libQt5Multimedia", "libpulse", "libpoppler", "libhpdf", "libofdcpp",
                                    "libquazip", "libQt5Xml", "libQt5Network", "libgssapi_krb5"}) {
            QVERIFY2(!mapped.contains(library), library);
        }
    }

    // The image library (with OpenCV) serves pictures and scans only: neither the thumbnail
    // thread nor the device discovery loads it, however long the program has been up.
    void imageLibraryWaitsForAPicture()
    {
        QByteArray log;
        QByteArray mapped;
        // The discovery's end: every device thread of the start has run by then.
        QVERIFY2(mappedOnceLogged("设备参数停止线程", log, mapped), log.constData());
        QVERIFY(mapped.contains("FendoApp"));
        QVERIFY2(!mapped.contains("libImvara"), "libImvara");
    }

    // Nor does the program name their libraries among those the system loads with it, nor the
    // scanner library's, which the device discovery loads from its own thread.
    void laterPartsAreNotLinked()
    {
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"),
                      {QStringLiteral("-d"), binDir() + QStringLiteral("/FendoApp")});
        if (!readelf.waitForStarted(PAGINOR_GUARD_MS)) {
            QSKIP("readelf is not installed");
        }
        QVERIFY(readelf.waitForFinished(paginortest::guardMs()));
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY2(dynamic.contains("(NEEDED)"), dynamic.constData());
        for (const char* library :
             {"libQt5Multimedia", "libpoppler", "libMorvikSDK", "libopencv", "libBravikSDK", "libsane",
              "libhpdf", "libofdcpp", "libquazip", "libQt5Xml", "libQt5Network"}) {
            QVERIFY2(!dynamic.contains(library), library);
        }
    }

    // Without the scanner library in its folder the program still starts and lists the devices it has
    // otherwise (the virtual camera), the absence told once; SANE's test scanners, which the library
    // would list, stay out.
    void aMissingScannerLibraryListsNoScanner()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString app = folder.filePath(QStringLiteral("app"));
        QVERIFY(QDir().mkpath(app));
        // The program itself is copied, since it looks for its parts in the folder it runs from.
        const QDir bin(binDir());
        for (const QString& name : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name == QLatin1String("libBravikSDK.so")) {
                continue;
            }
            const QString from = bin.filePath(name);
            const QString to = app + QLatin1Char('/') + name;
            QVERIFY2(name == QLatin1String("FendoApp") ? QFile::copy(from, to) : QFile::link(from, to),
                     qPrintable(name));
        }
        const QString sane = folder.filePath(QStringLiteral("sane"));
        QVERIFY(QDir().mkpath(sane));
        for (const auto& [file, text] :
             {std::pair{"dll.conf", "test\n"}, {"test.conf", "number_of_devices 2\n"}}) {
            QFile conf(sane + QLatin1Char('/') + QLatin1String(file));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write(text);
        }

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SANE_CONFIG_DIR"), sane);
        environment.insert(QStringLiteral("MORVIK_VIRTUAL"), QStringLiteral("only"));
        program.setProcessEnvironment(environment);
        program.start(app + QStringLiteral("/FendoApp"), QStringList());
        QVERIFY(program.waitForStarted(PAGINOR_GUARD_MS));
        QByteArray log;
        const bool none = waitForOutput(program, log, "no scanner found", 60000);
        const bool listed = waitForOutput(program, log, QByteArray("获取到的设备数量： 1"), 60000);
        const bool running = program.state() == QProcess::Running;
        program.kill();
        program.waitForFinished(PAGINOR_GUARD_MS);
        QVERIFY2(none && listed && running, log.constData());
        QCOMPARE(log.count("cannot load"), 1);
        QVERIFY2(log.contains("libBravikSDK.so"), log.constData());
        QVERIFY2(!log.contains(QByteArray("获取到的设备数量： 3")), log.constData());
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
            // What a start shows while the program before it is still closing.
            {"ClosingInstanceNotice", "Paginor is still closing"},
            {"ClosingInstanceNotice", "The page being scanned is saved."},
            {"ClosingInstanceNotice", "The scanner is being closed."},
            {"ClosingInstanceNotice", "The device search is ending."},
            {"ClosingInstanceNotice", "A PDF document is being combined."},
            {"ClosingInstanceNotice", "An OFD document is being combined."},
            {"ClosingInstanceNotice", "Paginor opens as soon as it has finished."},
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
