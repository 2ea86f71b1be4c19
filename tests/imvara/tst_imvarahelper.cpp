// The program's run-time binding of the image library.

#include "imvarahelper/imvarahelper.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// Every pointer of the table with its entry point's name.
std::vector<std::pair<const char*, bool>> bound(const ImvaraHelper& h)
{
    // Pairs each function pointer of the helper with its entry point's name. The pointer converts
    // to bool, so the flag is true only when it is non-null. There are 24 entries. A pointer added
    // to the helper needs an entry here, or the count checks in the tests below will not cover it.
    return {{"mcvInit", h.mcvInit},
            {"mcvCreateImageFromArray", h.mcvCreateImageFromArray},
            {"mcvLoadImage", h.mcvLoadImage},
            {"mcvSaveImage", h.mcvSaveImage},
            {"mcvGetImageData", h.mcvGetImageData},
            {"mcvReleaseImage", h.mcvReleaseImage},
            {"mcvReleaseImage1", h.mcvReleaseImage1},
            {"mcvClone", h.mcvClone},
            {"mcvGrayStyle", h.mcvGrayStyle},
            {"mcvDetectRect", h.mcvDetectRect},
            {"mcvDetectRectMulti", h.mcvDetectRectMulti},
            {"mcvCutR", h.mcvCutR},
            {"mcvFillBorder", h.mcvFillBorder},
            {"mcvBrightBalance", h.mcvBrightBalance},
            {"mcvRemoveNoise", h.mcvRemoveNoise},
            {"mcvNoise", h.mcvNoise},
            {"mcvBackGroundSmooth", h.mcvBackGroundSmooth},
            {"mcvEnhancement3In1", h.mcvEnhancement3In1},
            {"mcvInverse", h.mcvInverse},
            {"mcvColorDropout", h.mcvColorDropout},
            {"mcvColorBlance", h.mcvColorBlance},
            {"mcvAdaptiveThreshold", h.mcvAdaptiveThreshold},
            {"mcvHalftone", h.mcvHalftone},
            {"mcvWaterMark2", h.mcvWaterMark2}};
}

// Collects the names whose pointer is null, in table order. An empty list means every pointer in
// the table is bound.
QStringList unbound(const ImvaraHelper& h)
{
    QStringList names;
    for (const auto& [name, isBound] : bound(h)) {
        if (!isBound)
            names << name;
    }
    return names;
}

// Each ignoreMessage call must come before the call that logs. A listed message that never arrives
// fails the test, so this also checks that the failure is reported.
void expectFailureLog()
{
    QTest::ignoreMessage(QtDebugMsg, "*******************************Load Imvara fail\n");
    // The loader's error text varies, so only its shape is matched: 31 asterisks, "errorString ",
    // then any non-empty text.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\*{31}errorString .+\n$"));
}

// Both success lines are expected word for word and in full.
void expectSuccessLog()
{
    QTest::ignoreMessage(QtDebugMsg, "*******************************Load Imvara success\n");
    QTest::ignoreMessage(QtDebugMsg, "*******************************Load Imvara success 1111\n");
}

} // namespace

// Each slot builds its own ImvaraHelper, so no binding carries over from one test to the next.
class TestImvaraHelper : public QObject
{
    Q_OBJECT

private slots:
    void programDirectoryWithoutTheLibrary();
    void fileThatIsNoLibrary();
    void libraryWithoutSomeEntryPoints();
    void libraryBesideTheProgram();
};

// An empty temporary directory has nothing to load. The helper must report -1 and leave all 24
// pointers null.
void TestImvaraHelper::programDirectoryWithoutTheLibrary()
{
    QTemporaryDir programDir;
    QVERIFY(programDir.isValid());
    ImvaraHelper helper;
    expectFailureLog();
    QCOMPARE(helper.loadImageFrom(programDir.path()), -1);
    // The size is cast so that QCOMPARE sees the same type on both sides.
    QCOMPARE(unbound(helper).size(), int(bound(helper).size()));
}

void TestImvaraHelper::fileThatIsNoLibrary()
{
    QTemporaryDir programDir;
    // Plain text saved under a shared-library file name makes loading fail after the file has been
    // found.
    QFile fake(programDir.filePath("libImvara.so"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("not a shared library");
    fake.close();

    // A helper that was bound before loses every pointer when binding fails.
    ImvaraHelper helper;
    // The helper is first bound successfully, so the later failure has non-null pointers to clear.
    expectSuccessLog();
    QCOMPARE(helper.loadImage(), 0);
    expectFailureLog();
    QCOMPARE(helper.loadImageFrom(programDir.path()), -1);
    QCOMPARE(unbound(helper).size(), int(bound(helper).size()));
}

void TestImvaraHelper::libraryWithoutSomeEntryPoints()
{
    ImvaraHelper helper;
    expectSuccessLog();
    // Every entry point except mcvInit must log one warning naming itself. These warnings are
    // registered before the load that emits them.
    for (const auto& [name, isBound] : bound(helper)) {
        if (QByteArray(name) != "mcvInit")
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QString("the image library has no entry point %1").arg(name)));
    }
    // A library that lacks entry points still returns 0. The gaps are reported only as warnings.
    QCOMPARE(helper.loadImageFrom(QStringLiteral(PARTIAL_IMVARA_DIR)), 0);
    QVERIFY(helper.mcvInit);
    // Calling through the pointer shows it reaches working code, not just a non-null address.
    QVERIFY(helper.mcvInit());
    // Exactly one pointer is bound, and the next line checks that it is mcvInit.
    QCOMPARE(unbound(helper).size(), int(bound(helper).size()) - 1);
    QVERIFY(!unbound(helper).contains("mcvInit"));
}

void TestImvaraHelper::libraryBesideTheProgram()
{
    // The test program is built into the same directory as the library.
    ImvaraHelper helper;
    expectSuccessLog();
    QCOMPARE(helper.loadImage(), 0);
    QCOMPARE(unbound(helper), QStringList());

    // The pointers reach the real library: a white sheet on a dark desk is found.
    std::vector<char> pixels(size_t(400 * 300), char(30));
    // The bright sheet covers columns 100 to 299 and rows 60 to 239.
    for (int y = 60; y < 240; ++y) {
        for (int x = 100; x < 300; ++x)
            pixels[size_t(y * 400 + x)] = char(230);
    }
    QVERIFY(helper.mcvInit());
    // Width 400, height 300 and 1 channel; the two checks below read them back.
    MImage* image = helper.mcvCreateImageFromArray(400, 300, 1, pixels.data(), false);
    QVERIFY(image);
    QCOMPARE(image->width, 400);
    QCOMPARE(image->channel, 1);
    // The angle starts at 1, so reading 0 afterwards shows the call wrote it.
    float angle = 1.0f;
    MPoint corners[4];
    QVERIFY(helper.mcvDetectRect(image, angle, corners, MRect()));
    QCOMPARE(angle, 0.0f);
    // Corner 0 must be within 2 pixels of the sheet's top-left (100, 60), and corner 2 within 2
    // pixels of its far corner (300, 240).
    QVERIFY(std::abs(corners[0].x - 100) <= 2 && std::abs(corners[0].y - 60) <= 2);
    QVERIFY(std::abs(corners[2].x - 300) <= 2 && std::abs(corners[2].y - 240) <= 2);
    // The release takes the pointer's address and sets the pointer to null, which the next line
    // checks.
    helper.mcvReleaseImage(&image);
    QVERIFY(!image);
}

// Runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestImvaraHelper)
#include "tst_imvarahelper.moc"
