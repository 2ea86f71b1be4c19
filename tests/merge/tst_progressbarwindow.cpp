// The merge progress window: its texts, Cancel, where it opens over every screen layout, its
// artwork, and how it looks in both themes and both size modes.

#include "testwait.h"
#include "windows/zvr/progressbarwindow_zvr.h"

#include <lapplication.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <lprogressbar.h>
#include <ltitlebar.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <algorithm>

// Qt Test runs each private slot as a test in declaration order. A slot ending in _data fills a
// table, the slot of the same name runs once per row, and QFETCH reads that row's columns.
class TestProgressBarWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test and every data row. looksRight switches the application-wide helper to
    // other themes and size modes, so this puts back light and normal; otherwise the tests after a
    // dark or compact row would build their windows in that look.
    void cleanup()
    {
        LGuiApplicationHelper::instance()->setThemeType(LGuiApplicationHelper::LightType);
        LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
    }

    void countsFiles()
    {
        ProgressBarWindow_ZVR window;
        // Minimum 0, maximum 3. The tip is expected to count files from one, reading ( 1 / 3 )
        // while the value is still 0, and ( 3 / 3 ) once setCurrentValue reaches the maximum.
        window.setDefaultValue(0, 3, QStringLiteral("Combining into PDF"));
        QCOMPARE(window.tipLine(), QStringLiteral("Combining into PDF ( 1 / 3 )"));
        auto* tip = window.findChild<LLabel*>();
        auto* bar = window.findChild<LProgressBar*>();
        QVERIFY(tip && bar);
        QCOMPARE(tip->text(), window.tipLine());
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 3);
        window.setCurrentValue(3);
        QCOMPARE(tip->text(), QStringLiteral("Combining into PDF ( 3 / 3 )"));
        QCOMPARE(bar->value(), 3);
        QCOMPARE(window.maximumValue(), 3);
    }

    void titleNamesTheKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("PDF") << int(ProgressBarWindow_ZVR::PdfMerge) << "Combining into PDF...";
        QTest::newRow("OFD") << int(ProgressBarWindow_ZVR::OfdMerge) << "Combining into OFD...";
    }

    void titleNamesTheKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        ProgressBarWindow_ZVR window;
        window.setMergeKind(ProgressBarWindow_ZVR::MergeKind(kind));
        QCOMPARE(window.windowTitle(), title);
        // The frameless window shows its title in its own title bar.
        QCOMPARE(window.titlebar()->title(), title);
        QCOMPARE(window.objectName(), QStringLiteral("ProgressBarWindow_ZVR"));
        QVERIFY(window.centralWidget());
        QCOMPARE(window.centralWidget()->objectName(), QStringLiteral("centralwidget"));
        // Equal minimum and maximum sizes keep the window fixed at 422 x 202, the size
        // centredOnItsScreen works with.
        QCOMPARE(window.size(), QSize(422, 202));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QVERIFY(!(window.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!window.titlebar()->menuIsVisible());
    }

    void cancelOnlyHides()
    {
        // A QPointer turns null if the window is deleted, which lets the test check that closeWin
        // after a cancel leaves the object alive.
        QPointer<ProgressBarWindow_ZVR> window = new ProgressBarWindow_ZVR;
        window->setDefaultValue(0, 4, QStringLiteral("Combining into OFD"));
        window->showWin();
        QVERIFY(QTest::qWaitForWindowExposed(window.data(), PAGINOR_GUARD_MS));
        auto* cancel = window->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        // Cancel is expected to hide the window and set the maximum back to 0, not to delete it.
        cancel->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(window->maximumValue(), 0);
        // The merge goes on advancing the hidden window, and its end closes it.
        window->setCurrentValue(2);
        QVERIFY(!window->isVisible());
        window->closeWin();
        QVERIFY(window);
        // The expected tip has an empty text part and both counts at zero.
        QCOMPARE(window->tipLine(), QStringLiteral(" ( 0 / 0 )"));
        delete window.data();
    }

    // Each row gives screen areas, a point on the opener and the expected top-left for a 422 x 202
    // window. Centring uses half the spare room, for example (1280 - 422) / 2 = 429 and (1024 -
    // 202) / 2 = 411 on the 1280 x 1024 screen.
    void centredOnItsScreen_data()
    {
        QTest::addColumn<QVector<QRect>>("screens");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("topLeft");
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        // The window is 422 x 202: on 1920 x 1080 it sits at (749, 439).
        QTest::newRow("one screen") << QVector<QRect>{left} << QPoint(100, 100) << QPoint(749, 439);
        QTest::newRow("second screen to the right")
            << QVector<QRect>{left, right} << QPoint(2500, 500) << QPoint(1920 + 429, 411);
        // The anchor's y of 1500 falls in the lower screen, which spans 1080 to 2160, so the
        // window is centred there.
        QTest::newRow("stacked screens") << QVector<QRect>{left, QRect(0, 1080, 1920, 1080)}
                                         << QPoint(900, 1500) << QPoint(749, 1080 + 439);
        QTest::newRow("re-ordered: the right screen listed first")
            << QVector<QRect>{right, left} << QPoint(300, 300) << QPoint(749, 439);
        QTest::newRow("screen to the left of the primary")
            << QVector<QRect>{left, QRect(-1280, 0, 1280, 1024)} << QPoint(-600, 200)
            << QPoint(-1280 + 429, 411);
        // Only 1040 rows are left below the panel: (1040 - 202) / 2 = 419, counted from y = 40.
        QTest::newRow("a panel takes the top of the screen")
            << QVector<QRect>{QRect(0, 40, 1920, 1040)} << QPoint(10, 100) << QPoint(749, 40 + 419);
        // Centring 422 x 202 on 400 x 180 would give (89, 39), left of and above the screen; the
        // expected point is the screen's own corner instead.
        QTest::newRow("a screen smaller than the window")
            << QVector<QRect>{QRect(100, 50, 400, 180)} << QPoint(200, 100) << QPoint(100, 50);
        // The anchor lies on no screen, so the first area listed is used; here that is the
        // right-hand screen, hence 1920 + 429.
        QTest::newRow("opener on no screen: the first one")
            << QVector<QRect>{right, left} << QPoint(-5000, -5000) << QPoint(1920 + 429, 411);
    }

    void centredOnItsScreen()
    {
        QFETCH(QVector<QRect>, screens);
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, topLeft);
        const QSize size(422, 202);
        // centredPosition is static and takes the areas as plain rectangles, so every layout can
        // be tried without real screens.
        const QPoint placed = ProgressBarWindow_ZVR::centredPosition(screens, anchor, size);
        QCOMPARE(placed, topLeft);
        // Never off the screen it opens on.
        const QRect shown(placed, size);
        QVERIFY(std::any_of(screens.cbegin(), screens.cend(),
                            [&](const QRect& area) { return area.contains(shown.topLeft()); }));
    }

    void opensOverItsOpener()
    {
        QWidget opener;
        opener.resize(800, 600);
        opener.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener, PAGINOR_GUARD_MS));
        ProgressBarWindow_ZVR window;
        window.setOpener(&opener);
        window.showWin();
        const QRect available = opener.screen()->availableGeometry();
        QVERIFY(available.contains(window.frameGeometry()));
        // A tolerance of one pixel allows for halving an odd amount of spare room in whole pixels.
        QVERIFY(qAbs(window.frameGeometry().center().x() - available.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - available.center().y()) <= 1);
    }

    void artworkResolves_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("window icon") << ":/img/logo/logo-16.svg";
        QTest::newRow("dialog icon") << ":/img/dialogWarnIcon.svg";
    }

    void artworkResolves()
    {
        QFETCH(QString, path);
        // Paths starting with :/ are in Qt's resource system, so this checks that the artwork was
        // built into the program; the pixmap check also requires it to render at 16 x 16.
        QVERIFY(QFile::exists(path));
        QVERIFY(!QIcon(path).pixmap(16, 16).isNull());
    }

    void looksRight_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("size");
        QTest::newRow("light-normal")
            << int(LGuiApplicationHelper::LightType) << int(LGuiApplicationHelper::NormalMode);
        QTest::newRow("dark-normal") << int(LGuiApplicationHelper::DarkType)
                                     << int(LGuiApplicationHelper::NormalMode);
        QTest::newRow("light-compact")
            << int(LGuiApplicationHelper::LightType) << int(LGuiApplicationHelper::CompactMode);
        QTest::newRow("dark-compact")
            << int(LGuiApplicationHelper::DarkType) << int(LGuiApplicationHelper::CompactMode);
    }

    void looksRight()
    {
        QFETCH(int, theme);
        QFETCH(int, size);
        // The theme and size mode are set before the window is built, so it is built while that
        // look is in force; cleanup restores the defaults.
        LGuiApplicationHelper::instance()->setThemeType(LGuiApplicationHelper::ColorType(theme));
        LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::SizeMode(size));
        ProgressBarWindow_ZVR window;
        window.setMergeKind(ProgressBarWindow_ZVR::OfdMerge);
        window.setDefaultValue(0, 200, QStringLiteral("Combining into OFD"));
        window.setCurrentValue(75);
        window.showWin();
        QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));
        QCoreApplication::processEvents();
        // Everything fits inside the fixed window: the tip, the bar and the button are whole.
        const QRect inside = window.centralWidget()->rect();
        // Each element is cast to QWidget* so the braced list has one element type and the
        // range-for can deduce an initializer_list.
        for (QWidget* part : {static_cast<QWidget*>(window.findChild<LLabel*>()),
                              static_cast<QWidget*>(window.findChild<LProgressBar*>()),
                              static_cast<QWidget*>(window.findChild<QPushButton*>())}) {
            QVERIFY(part);
            // geometry() is in the parent's coordinates and rect() starts at (0, 0), so this
            // compares in the central widget's own coordinates. The message names the class of a
            // part that sticks out.
            QVERIFY2(inside.contains(part->geometry()), part->metaObject()->className());
        }
        const QImage shot = window.grab().toImage();
        QVERIFY(!shot.isNull());
        // A screenshot is written only when PAGINOR_BIN_DIR is set and the folder can be made.
        // There is one per row, named by its data tag, such as progress-dark-compact.png;
        // otherwise the test passes without saving.
        const QString folder =
            qEnvironmentVariable("PAGINOR_BIN_DIR") + QStringLiteral("/../screenshots/merge");
        if (!qEnvironmentVariableIsEmpty("PAGINOR_BIN_DIR") && QDir().mkpath(folder)) {
            QVERIFY(shot.save(folder + QStringLiteral("/progress-%1.png").arg(QTest::currentDataTag())));
        }
    }
};

int main(int argc, char** argv)
{
    // main builds the library's LApplication in place of the application QTEST_MAIN would create,
    // then runs every test slot through qExec.
    LApplication app(argc, argv);
    TestProgressBarWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_progressbarwindow.moc"
