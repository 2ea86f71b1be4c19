// The settings window against a real settings file: what it shows at
// opening, what each change writes at once, and when closing reports a new
// scan folder.

#include "filelistfixture.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "windows/zvr/setwindow_zvr.h"

#include <lapplication.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <llineedit.h>
#include <lsuggestbutton.h>
#include <lswitchbutton.h>
#include <ltitlebar.h>

#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {
// Reads one key from the settings group "set"; every check on what the window wrote or left alone
// goes through this helper.
QString setting(const QString& key)
{
    return GlobalHelper::readSettingValue(QStringLiteral("set"), key);
}

// Answers the next folder chooser: with a folder, or cancelled when empty.
void answerNextFolderDialog(const QString& folder)
{
    // The folder chooser is modal and opens inside the button click, so the test cannot answer it
    // afterwards; this parentless timer is armed first and polls every 20 ms from within the
    // dialog's own event loop.
    auto* timer = new QTimer();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, folder] {
        // A tick that finds no file dialog on top does nothing and waits for the next one, so the
        // timer may be started well before the dialog appears.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopping and deleting on the first dialog found means each call answers exactly one
        // dialog and cannot touch a later one.
        timer->stop();
        timer->deleteLater();
        if (folder.isEmpty()) {
            // Rejecting plays the user's Cancel, which the "cancelled" row expects to leave both
            // the field and the file as they were.
            dialog->reject();
        } else {
            // The chosen folder is the dialog's current directory, so it is set before accepting.
            dialog->setDirectory(folder);
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    timer->start();
}
} // namespace

class TestSetWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so no case sees savepath or finishbeep values left by the
    // one before.
    void init()
    {
        FileListFixture::writeSetting(QStringLiteral("savepath"), QString());
        FileListFixture::writeSetting(QStringLiteral("finishbeep"), QString());
    }

    // Equal minimum and maximum sizes mean the window cannot be resized. WA_DeleteOnClose is what
    // lets the later tests wait for their QPointer to turn null after close().
    void windowProperties()
    {
        SetWindow_ZVR window;
        QCOMPARE(window.size(), QSize(460, 250));
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.windowModality(), Qt::ApplicationModal);
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QCOMPARE(window.windowTitle(), QString());
        QVERIFY(!window.titlebar()->menuIsVisible());
        QCOMPARE(window.selectSavePathBtn->iconSize(), QSize(31, 25));
    }

    // The heading starts where the rows' texts start, not at the window's edge.
    void headingLinesUpWithTheRows()
    {
        SetWindow_ZVR window;
        // The window is shown and exposed so its layout has run before any label position is
        // measured.
        window.showWin();
        QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));
        LLabel* heading = nullptr;
        LLabel* location = nullptr;
        // Labels are found by their visible text; if either text changes, the check at the QVERIFY
        // below fails rather than measuring the wrong label.
        for (LLabel* label : window.findChildren<LLabel*>()) {
            if (label->text() == QLatin1String("General Settings")) {
                heading = label;
            } else if (label->text() == QLatin1String("Location")) {
                location = label;
            }
        }
        QVERIFY(heading && location);
        // contentsRect() leaves out the label's margins, so this measures where the text itself
        // begins, in window coordinates.
        const auto textLeft = [&window](const LLabel* label) {
            return label->mapTo(&window, label->contentsRect().topLeft()).x();
        };
        // Without this check, both labels sitting flush at the window's edge would also compare
        // equal.
        QVERIFY(textLeft(heading) > 0);
        QCOMPARE(textLeft(heading), textLeft(location));
    }

    // Each row gives the stored savepath and finishbeep, the folder the field must show and the
    // switch state. An empty savepath shows the Downloads location plus "/scanner". For
    // finishbeep, "1" and "7" read as off, while "0" and "loud" read as on.
    void initialState_data()
    {
        QTest::addColumn<QString>("savepath");
        QTest::addColumn<QString>("finishbeep");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("soundOn");
        const QString downloads =
            QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + QStringLiteral("/scanner");
        QTest::newRow("nothing stored") << ""
                                        << "" << downloads << true;
        QTest::newRow("folder and sound off") << "/srv/scans"
                                              << "1"
                                              << "/srv/scans" << false;
        QTest::newRow("other number is off") << "/srv/scans"
                                             << "7"
                                             << "/srv/scans" << false;
        QTest::newRow("zero is on") << "/srv/scans"
                                    << "0"
                                    << "/srv/scans" << true;
        QTest::newRow("not a number is on") << "/srv/scans"
                                            << "loud"
                                            << "/srv/scans" << true;
    }
    void initialState()
    {
        QFETCH(QString, savepath);
        QFETCH(QString, finishbeep);
        QFETCH(QString, shown);
        QFETCH(bool, soundOn);
        FileListFixture::writeSetting(QStringLiteral("savepath"), savepath);
        FileListFixture::writeSetting(QStringLiteral("finishbeep"), finishbeep);
        // QPointer because WA_DeleteOnClose frees the window on close; the pointer turning null is
        // how the test knows it is gone.
        QPointer<SetWindow_ZVR> window = new SetWindow_ZVR();
        // The spy is attached before any action, so a report sent at any point, even while
        // opening, is counted.
        QSignalSpy closed(window.data(), &SetWindow_ZVR::signalSetWindowClosed);
        QCOMPARE(window->savePathText->text(), shown);
        QCOMPARE(window->finishBeepSBtn->isChecked(), soundOn);
        // Opening writes nothing, not even the default folder.
        QCOMPARE(setting(QStringLiteral("savepath")), savepath);
        QCOMPARE(setting(QStringLiteral("finishbeep")), finishbeep);
        window->showWin();
        QVERIFY(QTest::qWaitForWindowExposed(window.data(), PAGINOR_GUARD_MS));
        // Deletion happens later in the event loop, so the test polls for the null pointer, for up
        // to PAGINOR_GUARD_MS.
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), PAGINOR_GUARD_MS);
        QCOMPARE(closed.count(), 0);
    }

    // choices are successive answers to the folder chooser, with "" meaning Cancel. typed is text
    // put into the field just before closing. stored is the folder name that must end up in the
    // file. In "new folder and back", both choices write, but the window closes on the folder it
    // opened with, so nothing is reported. In "typed only", one report is expected while the file
    // still holds "first".
    void closingReportsANewFolder_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no choice") << QStringList{} << "" << 0 << "first";
        QTest::newRow("cancelled") << QStringList{""} << "" << 0 << "first";
        QTest::newRow("same folder") << QStringList{"first"} << "" << 0 << "first";
        QTest::newRow("new folder") << QStringList{"second"} << "" << 1 << "second";
        QTest::newRow("new folder and back") << QStringList{"second", "first"} << "" << 0 << "first";
        QTest::newRow("typed only") << QStringList{} << "/elsewhere" << 1 << "first";
    }
    void closingReportsANewFolder()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, typed);
        QFETCH(int, signalCount);
        QFETCH(QString, stored);
        // The temporary root and both real folders exist only for this case, so the chooser can
        // select folders that actually exist.
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("first")));
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("second")));
        // An empty name stays an empty QString, so a "" choice reaches answerNextFolderDialog as
        // Cancel.
        auto folder = [&root](const QString& name) {
            return name.isEmpty() ? QString() : root.filePath(name);
        };
        FileListFixture::writeSetting(QStringLiteral("savepath"), folder(QStringLiteral("first")));

        QPointer<SetWindow_ZVR> window = new SetWindow_ZVR();
        QSignalSpy closed(window.data(), &SetWindow_ZVR::signalSetWindowClosed);
        window->showWin();
        QVERIFY(QTest::qWaitForWindowExposed(window.data(), PAGINOR_GUARD_MS));
        for (const QString& choice : choices) {
            // The sentinel shows whether the choice wrote: a choice that changes nothing does not.
            FileListFixture::writeSetting(QStringLiteral("savepath"), QStringLiteral("untouched"));
            const QString before = window->savePathText->text();
            answerNextFolderDialog(folder(choice));
            // The click returns only after the armed timer has answered the dialog, so the field
            // can be read right after it.
            QTest::mouseClick(window->selectSavePathBtn, Qt::LeftButton);
            const QString now = window->savePathText->text();
            // An unchanged field (Cancel, or the same folder) must have left the sentinel in
            // place. The real folder is then written back so that later choices and the close
            // start from a true value.
            if (now == before) {
                QCOMPARE(setting(QStringLiteral("savepath")), QStringLiteral("untouched"));
                FileListFixture::writeSetting(QStringLiteral("savepath"), before);
            } else {
                QCOMPARE(now, folder(choice));
                QCOMPARE(setting(QStringLiteral("savepath")), now);
            }
        }
        if (!typed.isEmpty()) {
            // setText goes around the keyboard, which locationIsChosenNotTyped shows the field
            // ignores, to change the shown text without any write.
            window->savePathText->setText(typed);
        }
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), PAGINOR_GUARD_MS);
        QCOMPARE(closed.count(), signalCount);
        QCOMPARE(setting(QStringLiteral("savepath")), folder(stored));
    }

    // Escape closes the window as Cancel, wherever the focus is in it: the
    // window goes, the settings file keeps what it had and no new folder is reported.
    void escapeClosesAsCancel_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("window") << "window";
        QTest::newRow("folder field") << "field";
        QTest::newRow("folder button") << "button";
        QTest::newRow("sound switch") << "switch";
    }
    void escapeClosesAsCancel()
    {
        QFETCH(QString, focus);
        QTemporaryDir root;
        FileListFixture::writeSetting(QStringLiteral("savepath"), root.path());
        FileListFixture::writeSetting(QStringLiteral("finishbeep"), QStringLiteral("1"));
        // The whole file is read as bytes so the final check catches a write to any key, not just
        // the two set here.
        QFile file(GlobalHelper::getSettingFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        file.close();

        QPointer<SetWindow_ZVR> window = new SetWindow_ZVR();
        // A window that stayed open must not stand in the way of the next case.
        const auto leftOpen = qScopeGuard([&window] { delete window.data(); });
        QSignalSpy closed(window.data(), &SetWindow_ZVR::signalSetWindowClosed);
        window->showWin();
        QVERIFY(QTest::qWaitForWindowExposed(window.data(), PAGINOR_GUARD_MS));
        // Maps each row's name to the widget that gets focus; an unknown name gives a null target,
        // which the QVERIFY below stops.
        const QMap<QString, QWidget*> targets = {{QStringLiteral("window"), window.data()},
                                                 {QStringLiteral("field"), window->savePathText},
                                                 {QStringLiteral("button"), window->selectSavePathBtn},
                                                 {QStringLiteral("switch"), window->finishBeepSBtn}};
        QWidget* target = targets.value(focus);
        QVERIFY(target);
        target->setFocus();
        // The key goes to the focused widget itself, so each row checks that Escape is handled
        // even when a child widget has the focus.
        QTest::keyClick(target, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), PAGINOR_GUARD_MS);
        QCOMPARE(closed.count(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), stored);
    }

    void locationIsChosenNotTyped()
    {
        QTemporaryDir root;
        FileListFixture::writeSetting(QStringLiteral("savepath"), root.path());
        QPointer<SetWindow_ZVR> window = new SetWindow_ZVR();
        QSignalSpy closed(window.data(), &SetWindow_ZVR::signalSetWindowClosed);
        window->showWin();
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        window->savePathText->setFocus();
        // Moving to the end, typing and then deleting a character covers both adding and removing
        // text; the field is expected to still show the stored folder.
        QTest::keyClick(window->savePathText, Qt::Key_End);
        QTest::keyClicks(window->savePathText, QStringLiteral("/typed"));
        QTest::keyClick(window->savePathText, Qt::Key_Backspace);
        // The field shows the folder in use whatever is typed, and the folder button still chooses.
        QCOMPARE(window->savePathText->text(), root.path());
        QVERIFY(window->selectSavePathBtn->isEnabled());
        // Closing after the ignored typing must neither report a folder nor change the stored one.
        window->close();
        QTRY_VERIFY(window.isNull());
        QCOMPARE(closed.count(), 0);
        QCOMPARE(setting(QStringLiteral("savepath")), root.path());
    }

    void switchWritesAtOnce()
    {
        // A stored "0" shows the switch checked. Each click then writes at once: off writes "1",
        // on writes "0". After three clicks the switch is off, and closing keeps the "1" rather
        // than undoing it.
        FileListFixture::writeSetting(QStringLiteral("finishbeep"), QStringLiteral("0"));
        QPointer<SetWindow_ZVR> window = new SetWindow_ZVR();
        QVERIFY(window->finishBeepSBtn->isChecked());
        window->finishBeepSBtn->click();
        QCOMPARE(setting(QStringLiteral("finishbeep")), QStringLiteral("1"));
        window->finishBeepSBtn->click();
        QCOMPARE(setting(QStringLiteral("finishbeep")), QStringLiteral("0"));
        window->finishBeepSBtn->click();
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), PAGINOR_GUARD_MS);
        QCOMPARE(setting(QStringLiteral("finishbeep")), QStringLiteral("1"));
    }

    void sizeModes()
    {
        SetWindow_ZVR window;
        // SizeMode(1) gives the compact sizes and SizeMode(0) the normal ones. The last two checks
        // show the window also follows the application helper's size mode without being called
        // directly.
        window.SizeMode(1);
        QCOMPARE(window.selectSavePathBtn->size(), QSize(28, 24));
        QCOMPARE(window.savePathText->height(), 23);
        window.SizeMode(0);
        QCOMPARE(window.selectSavePathBtn->size(), QSize(40, 36));
        QCOMPARE(window.savePathText->height(), 36);
        LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
        QCOMPARE(window.selectSavePathBtn->size(), QSize(28, 24));
        LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
        QCOMPARE(window.selectSavePathBtn->size(), QSize(40, 36));
    }

    void mouseMovesBelowTheTitleBarAreConsumed()
    {
        SetWindow_ZVR window;
        window.showWin();
        QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));
        // With a bar 40 pixels high, a move at y 45 is below the bar and consumed, while one at y
        // 20 is inside it and passed on.
        const int bar = window.titlebar()->height();
        // Calling through a QObject reference reaches the window's eventFilter override through
        // virtual dispatch.
        QObject& filter = window;
        QMouseEvent below(QEvent::MouseMove, QPointF(100, bar + 5), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QVERIFY(filter.eventFilter(&window, &below));
        QMouseEvent inside(QEvent::MouseMove, QPointF(100, bar / 2), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
        QVERIFY(!filter.eventFilter(&window, &inside));
        QEvent other(QEvent::Enter);
        QVERIFY(!filter.eventFilter(&window, &other));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("sizeMode");
        // The row names pair theme 1 with light and theme 2 with dark, and sizeMode 1 with
        // compact.
        QTest::newRow("light-normal") << 1 << 0;
        QTest::newRow("dark-normal") << 2 << 0;
        QTest::newRow("light-compact") << 1 << 1;
        QTest::newRow("dark-compact") << 2 << 1;
    }
    void screenshots()
    {
        QFETCH(int, theme);
        QFETCH(int, sizeMode);
        auto* helper = LGuiApplicationHelper::instance();
        helper->setThemeType(LGuiApplicationHelper::ColorType(theme));
        helper->setSizeMode(LGuiApplicationHelper::SizeMode(sizeMode));
        // A fixed folder keeps the shown path, and with it the image, the same on every machine.
        FileListFixture::writeSetting(QStringLiteral("savepath"),
                                      QStringLiteral("/home/user/Downloads/scanner"));
        SetWindow_ZVR window;
        window.SizeMode(sizeMode);
        window.showWin();
        QVERIFY(QTest::qWaitForWindowExposed(&window, PAGINOR_GUARD_MS));
        // The extra wait gives the theme and size changes time to finish repainting before the
        // grab.
        QTest::qWait(300);
        const QString folder =
            QString::fromLocal8Bit(qgetenv("PAGINOR_BIN_DIR")) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        // Each image is named after the row's data tag, so the four rows write four separate files
        // under PAGINOR_BIN_DIR.
        QVERIFY(
            window.grab().save(folder + QStringLiteral("/setwindow-%1.png").arg(QTest::currentDataTag())));
        // The theme and size mode are set back to light and normal so later test functions start
        // from the defaults.
        helper->setThemeType(LGuiApplicationHelper::LightType);
        helper->setSizeMode(LGuiApplicationHelper::NormalMode);
    }
};

// The toolkit's application object gives the windows its style, palette and
// theme changes, as in the program.
int main(int argc, char** argv)
{
    LApplication app(argc, argv);
    // Set before any widget exists, so icons and grabbed pixmaps follow the screen's device pixel
    // ratio.
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    TestSetWindow test;
    // qExec runs each private slot in turn, calls init() before each one and feeds the rows of
    // every _data slot into its test.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_setwindow.moc"
