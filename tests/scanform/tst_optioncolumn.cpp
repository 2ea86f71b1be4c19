// The scan page's option column as a user reads it: labels and controls in
// line, no control cut by its row or its box, and the column of SANE's test
// scanner whole at the default window size in every shipped language.

#include "scanformfixture.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "windows/zvr/scanform_zvr.h"

#include <lapplication.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <lslider.h>
#include <morviksdk.h>

#include <QComboBox>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace scanformfixture;

namespace {

// The options SANE's test scanner shows in the column by default (as in the
// demo), as discovery stores them.
QMap<QString, QString> testScannerBase()
{
    return {{"mode", ";3;Gray;Color"},
            {"resolution", ";1;1,1200,1"},
            {"source", ";3;Flatbed;Automatic Document Feeder"}};
}

// A scanner with a contrast range has the range row first.
QMap<QString, QString> rangeFirstBase()
{
    QMap<QString, QString> base = testScannerBase();
    base.insert("Contrast", ";1;-100,100,0");
    return base;
}

// The rows that pair a label with a control: those with exactly one label and
// one box or slider.
struct Row
{
    QWidget* row;
    LLabel* label;
    QWidget* control;
};

QList<Row> labelledRows(QWidget* column)
{
    QList<Row> rows;
    for (QWidget* row : column->findChildren<QWidget*>()) {
        const auto labels = row->findChildren<LLabel*>(QString(), Qt::FindDirectChildrenOnly);
        QWidget* control = row->findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (!control) {
            control = row->findChild<LSlider*>(QString(), Qt::FindDirectChildrenOnly);
        }
        if (labels.size() == 1 && control) {
            rows.append({row, labels.first(), control});
        }
    }
    return rows;
}

} // namespace

class TestOptionColumn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsLineUp_data();
    void rowsLineUp();
    void columnFitsTheDefaultWindow_data();
    void columnFitsTheDefaultWindow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScanForm_ZVR> m_page;
    std::unique_ptr<QTranslator> m_translator;
    ScanForm_ZVR& openPage(const QSize& size);
    QString config(const QString& name) const { return m_dir->path() + "/" + name + ".ini"; }
};

void TestOptionColumn::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    prepareHome(*m_dir);
    useVirtualCamera();
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    ScanForm_ZVR::ScanFormZVRMode = 0;
}

void TestOptionColumn::cleanup()
{
    m_page.reset();
    Cam_CameraCaptureStop();
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    ScanForm_ZVR::ScanFormZVRMode = 0;
}

ScanForm_ZVR& TestOptionColumn::openPage(const QSize& size)
{
    m_page = std::make_unique<ScanForm_ZVR>();
    m_page->resize(size);
    m_page->show();
    [this] { QVERIFY(QTest::qWaitForWindowExposed(m_page.get(), PAGINOR_GUARD_MS)); }();
    return *m_page;
}

void TestOptionColumn::rowsLineUp_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("compact");
    for (const bool camera : {false, true}) {
        for (const bool compact : {false, true}) {
            QTest::addRow("%s-%s", camera ? "camera" : "scanner", compact ? "compact" : "normal")
                << camera << compact;
        }
    }
}

void TestOptionColumn::rowsLineUp()
{
    QFETCH(bool, camera);
    QFETCH(bool, compact);
    ScanForm_ZVR::ScanFormZVRMode = compact ? 1 : 0;
    LGuiApplicationHelper::instance()->setSizeMode(compact ? LGuiApplicationHelper::CompactMode
                                                           : LGuiApplicationHelper::NormalMode);
    ScanForm_ZVR& page = openPage(QSize(1100, 760));
    if (camera) {
        page.slotSetDeviceInfo(cameraDevice(writeParameterFile(
            config("cam"), {{"format", ";MJPG;YUYV"}, {"resolution", ";640x480;800x600;1280x720"}})));
        QTRY_VERIFY_WITH_TIMEOUT(page.presentedFrameCount() > 0, PAGINOR_GUARD_MS);
    } else {
        page.slotSetDeviceInfo(scannerDevice(writeParameterFile(config("scanner"), rangeFirstBase())));
    }
    QCoreApplication::processEvents();

    const QList<Row> rows = labelledRows(page.rightParWidget);
    QVERIFY(rows.size() >= 4);
    QSet<int> besideStarts;
    QSet<int> labelWidths;
    for (const Row& r : rows) {
        const QRect control = r.control->geometry();
        const QString name = r.label->text();
        // No row cuts its control, a slider's handle and ticks included.
        QVERIFY2(QRect(QPoint(), r.row->size()).contains(control), qPrintable(name));
        QVERIFY2(control.height() >= r.control->minimumSizeHint().height(), qPrintable(name));
        // A box shows its longest entry whole.
        if (auto* box = qobject_cast<QComboBox*>(r.control)) {
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.frame = box->hasFrame();
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            for (int i = 0; i < box->count(); ++i) {
                QVERIFY2(field.width() >= box->fontMetrics().horizontalAdvance(box->itemText(i)),
                         qPrintable(QStringLiteral("%1: %2 in %3 pixels")
                                        .arg(name, box->itemText(i))
                                        .arg(field.width())));
            }
        }
        QCOMPARE(r.label->displayedText(), r.label->text());
        if (r.label->geometry().bottom() < control.top()) {
            // A box too wide to stand beside the labels stands under its own.
            QCOMPARE(control.left(), r.label->geometry().left());
        } else {
            besideStarts.insert(r.row->mapTo(page.rightParWidget, control.topLeft()).x());
            labelWidths.insert(r.label->width());
        }
    }
    // One label width for the column: every control beside a label starts at one x.
    QCOMPARE(besideStarts.size(), 1);
    QCOMPARE(labelWidths.size(), 1);
}

void TestOptionColumn::columnFitsTheDefaultWindow_data()
{
    QTest::addColumn<QString>("language");
    for (const char* language : {"en", "zh_CN", "zh_HK", "zh_TW"}) {
        QTest::newRow(language) << QString::fromLatin1(language);
    }
}

void TestOptionColumn::columnFitsTheDefaultWindow()
{
    QFETCH(QString, language);
    const QString translation = GlobalHelper::translationFileForLocale(language);
    if (!translation.isEmpty()) {
        m_translator = std::make_unique<QTranslator>();
        QVERIFY(m_translator->load(QCoreApplication::applicationDirPath() + "/" + translation));
        QCoreApplication::installTranslator(m_translator.get());
    }
    // The page of the window the size rule gives on a usual screen (891 x 650
    // with its 50 pixel title bar).
    ScanForm_ZVR& page = openPage(QSize(891, 600));
    page.slotSetDeviceInfo(scannerDevice(writeParameterFile(config("scanner"), testScannerBase())));
    auto* scroll = page.findChild<QScrollArea*>();
    QVERIFY(scroll);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QString dir = QString::fromLocal8Bit(qgetenv("PAGINOR_BIN_DIR"));
    if (!dir.isEmpty()) {
        QDir().mkpath(dir + "/../scanform-screens");
        page.grab().save(dir + "/../scanform-screens/column-" + language + ".png");
    }
    QVERIFY2(scroll->widget()->minimumSizeHint().height() <= scroll->viewport()->height(),
             qPrintable(QStringLiteral("the column needs %1 of %2 pixels")
                            .arg(scroll->widget()->minimumSizeHint().height())
                            .arg(scroll->viewport()->height())));
    QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
}

// The toolkit's application, as the program runs: its style and body font
// decide what the column needs.
int main(int argc, char** argv)
{
    LApplication app(argc, argv);
    TestOptionColumn suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_optioncolumn.moc"
