/*
 * Holds shared helpers for end-to-end tests that drive the scanning program's main window as a
 * user would. run() sets up the application and its translation and executes a suite.
 * prepareProcess() sets the program's global state first, and the environment helpers and
 * writeFakeScanner prepare a test folder and a fake SANE configuration for child processes. The
 * navigation helpers (showWindow, openDevice, chooseScannerOptions, click, choose and the menu
 * helpers) act through synthetic mouse and key input, waiting up to PAGINOR_GUARD_MS for each
 * step. shoot and shootScreen save PNGs named after the theme and size mode. A DialogWatch polls
 * for new dialogs every 20 ms and answers them in the order its plans were queued.
 */
#include "e2efixture.h"
#include "noframenotice.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "windows/zvr/devicemanagerform_zvr.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"
#include "windows/zvr/scanoptiontexts.h"

#include <lapplication.h>
#include <lbuttonboxbutton.h>
#include <ldialog.h>
#include <lguiapplicationhelper.h>
#include <liconbutton.h>
#include <lslider.h>
#include <lwindowutils.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <dlfcn.h>

#include <csignal>

namespace e2e {

const QString kScanner = QStringLiteral("frontend-tester");
const QString kCamera = QStringLiteral("Virtual Document Camera");

namespace {
// For example, dark and compact gives "-dark-compact", while light and normal gives "", so each
// mode's picture gets its own file.
QString suffix()
{
    QString s;
    if (LGuiApplicationHelper::instance()->themeType() == LGuiApplicationHelper::DarkType) {
        s += QStringLiteral("-dark");
    }
    if (LGuiApplicationHelper::instance()->isCompactMode()) {
        s += QStringLiteral("-compact");
    }
    return s;
}

bool onScreen(const QWidget* widget)
{
    // The visible flag alone is not enough: the native window must also be exposed, meaning
    // actually mapped on screen.
    return widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed();
}
} // namespace

void nameAsTheProgram(LApplication& app)
{
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    app.setOrganizationName(QStringLiteral("lumetra"));
    app.setApplicationName(QStringLiteral("org.lumetra.scanner"));
    // The product name is translated, and the display name is left empty.
    app.setProductName(QObject::tr("Paginor"));
    app.setApplicationDisplayName(QString());
}

int run(int argc, char** argv, QObject* suite)
{
    LApplication app(argc, argv);
    nameAsTheProgram(app);
    // The program's translation for the system's language, as main() loads it,
    // so that the screens can be looked at in every shipped language.
    QTranslator translator;
    // An empty name means there is no translation for this locale. The file is looked for next to
    // the executable, and if loading fails the program stays untranslated.
    const QString translation = GlobalHelper::translationFileForLocale(QLocale().name());
    if (!translation.isEmpty() &&
        translator.load(QCoreApplication::applicationDirPath() + QLatin1Char('/') + translation)) {
        app.installTranslator(&translator);
    }
    return QTest::qExec(suite, argc, argv);
}

void prepareProcess()
{
    // SANE's test backend cancels its reader thread before that thread frees
    // its picture buffer; holding the module until the process ends lets
    // LeakSanitizer still name it at exit (tests/lsan.supp).
    static void* const testBackend = dlopen(SANE_BACKEND_DIR "/libsane-test.so.1", RTLD_LAZY | RTLD_NODELETE);
    Q_UNUSED(testBackend)
    // As main() does: a network backend's write to a dead connection fails instead.
    std::signal(SIGPIPE, SIG_IGN);
    GlobalHelper::bIsScanOver = true;
    GlobalHelper::bGetDeviceThreadIsEnd = true;
    // The documents folder comes from the current HOME, which in a child started with
    // processEnvironmentIn lies inside the test folder.
    GlobalHelper::docPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    GlobalHelper::checkScanSavePath();
    // No sound card on a build machine: the finish sound stays off.
    GlobalHelper::writeSettingValue(QStringLiteral("set"), QStringLiteral("finishbeep"), QStringLiteral("1"));
    registerListViewItemDataTypes();
    // The picture folder is created up front, so every later save finds it.
    QDir().mkpath(screenDir());
}

QString scanFolder()
{
    return GlobalHelper::getScanFolder();
}

QStringList scanFiles()
{
    // Only files are listed, sorted by name.
    return QDir(scanFolder()).entryList(QDir::Files, QDir::Name);
}

QProcessEnvironment processEnvironmentIn(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // For example, folder "/t" gives HOME "/t/home", with Documents, Downloads, .cache and .config
    // created under it, and a runtime directory at "/t/runtime".
    const QString home = folder + QStringLiteral("/home");
    const QString runtime = folder + QStringLiteral("/runtime");
    for (const QString& sub : {QStringLiteral("/Documents"), QStringLiteral("/Downloads"),
                               QStringLiteral("/.cache"), QStringLiteral("/.config")}) {
        QDir().mkpath(home + sub);
    }
    QDir().mkpath(runtime);
    // Owner-only access (0700) is what the XDG runtime directory must have.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // XDG_DATA_HOME is named but not created here.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

QProcessEnvironment caseEnvironment(const QString& folder, const QString& libraryDir)
{
    QProcessEnvironment env = processEnvironmentIn(folder);
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), folder + QStringLiteral("/sane"));
    const QString libraries = env.value(QStringLiteral("LD_LIBRARY_PATH"));
    // The library directory is put first. For example, "/fake" with an existing "/usr/lib" gives
    // "/fake:/usr/lib", and with nothing set it gives "/fake" and no stray colon.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"),
               libraryDir + (libraries.isEmpty() ? QString() : QStringLiteral(":") + libraries));
    return env;
}

bool writeFakeScanner(const QString& folder, const QByteArray& name, const QString& model,
                      const QByteArray& extra)
{
    const QString sane = folder + QStringLiteral("/sane");
    QFile dll(sane + QStringLiteral("/dll.conf"));
    QFile conf(sane + QStringLiteral("/fakescan.conf"));
    if (!QDir().mkpath(sane) || !dll.open(QIODevice::WriteOnly) || !conf.open(QIODevice::WriteOnly)) {
        return false;
    }
    // dll.conf lists only fakescan, so SANE in the child loads that backend alone.
    dll.write("fakescan\n");
    // The section is named after name and has fixed options. extra goes at the end and can add
    // keys. Both files are flushed when they close at return.
    conf.write("[" + name + "]\nvendor=Fake\nmodel=" + model.toUtf8() +
               "\ntype=flatbed scanner\nsource=Flatbed|ADF\nmode=Color|Gray\nresolution=75|150\n"
               "format=color\nwidth=64\nlines=48\n" +
               extra);
    return true;
}

bool showWindow(MainWindow_ZVR*& window)
{
    // The window has no parent, so the caller owns it. The pointer is handed back even when false
    // is returned.
    window = new MainWindow_ZVR;
    // The no-frame notice must be set before the window shows; if it fails, the window is never
    // shown.
    if (!paginortest::setNoFrameNotice(window->scanWindow, PAGINOR_GUARD_MS)) {
        return false;
    }
    window->show();
    moveToCenter(window);
    return QTest::qWaitForWindowExposed(window, PAGINOR_GUARD_MS);
}

QString screenDir()
{
    return QStringLiteral(E2E_SCREEN_DIR "/") + qEnvironmentVariable("PAGINOR_E2E_SCREEN", "offscreen");
}

void shoot(QWidget* widget, const QString& name)
{
    // What was asked for is painted before the picture is taken.
    QApplication::processEvents();
    // The short wait after processing events leaves time for painting that was queued by those
    // events.
    QTest::qWait(30);
    // For example, name "scan" in dark compact mode is saved as
    // "<screenDir>/scan-dark-compact.png".
    widget->grab().save(screenDir() + QStringLiteral("/%1%2.png").arg(name, suffix()));
}

void shootScreen(const QString& name)
{
    QApplication::processEvents();
    QTest::qWait(30);
    // Window 0 is the whole primary screen, so popups and dialogs outside the widget are caught as
    // well.
    QGuiApplication::primaryScreen()->grabWindow(0).save(screenDir() +
                                                         QStringLiteral("/%1%2.png").arg(name, suffix()));
}

void click(QAbstractButton* button)
{
    QVERIFY(button);
    // Widgets added to a shown page are shown once the event loop runs.
    QTRY_VERIFY2_WITH_TIMEOUT(button->isVisible() && button->isEnabled(), qPrintable(button->text()),
                              PAGINOR_GUARD_MS);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

bool choose(QComboBox* box, const QString& text)
{
    // Only an exact match counts. With none, the box is left untouched and false is returned.
    const int index = box->findText(text, Qt::MatchExactly);
    if (index < 0) {
        return false;
    }
    // Nothing is clicked when the entry is already chosen, so the list never opens.
    if (box->currentIndex() == index) {
        return true;
    }
    if (!QTest::qWaitFor([box] { return box->isVisible() && box->isEnabled(); }, PAGINOR_GUARD_MS)) {
        qWarning() << "the list" << box->objectName() << "cannot be opened";
        return false;
    }
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitForWindowExposed(list->window(), PAGINOR_GUARD_MS)) {
        qWarning() << "the list" << box->objectName() << "did not open";
        return false;
    }
    // In the open list the arrow keys move to the entry and Return takes it
    // (a click is ignored for a moment after the list opened).
    const int from = list->currentIndex().isValid() ? list->currentIndex().row() : box->currentIndex();
    for (int i = from; i < index; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
    for (int i = from; i > index; --i) {
        QTest::keyClick(list, Qt::Key_Up);
    }
    QTest::keyClick(list, Qt::Key_Return);
    // Return should close the popup. Success needs both the close and the new index.
    const bool closed = QTest::qWaitFor([&] { return !list->window()->isVisible(); }, PAGINOR_GUARD_MS);
    if (!closed || box->currentIndex() != index) {
        qWarning() << "choosing" << text << "in" << box->objectName() << "from" << from << "left"
                   << box->currentIndex() << "the list" << (closed ? "closed" : "open");
    }
    return closed && box->currentIndex() == index;
}

namespace {
// Each scan button's parent is taken as its device row. qobject_cast gives null for any other
// parent, which keeps the rows aligned index for index with scanButtons().
QList<QGroupBox*> deviceRows(MainWindow_ZVR* window)
{
    QList<QGroupBox*> rows;
    for (QPushButton* button : window->deviceManagerWindow->scanButtons()) {
        rows << qobject_cast<QGroupBox*>(button->parentWidget());
    }
    return rows;
}

// Empty labels are skipped, so a row's text is just its visible names.
QStringList rowTexts(QGroupBox* row)
{
    QStringList texts;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}
} // namespace

QPushButton* deviceButton(MainWindow_ZVR* window, const QString& text, int nth)
{
    const QList<QGroupBox*> rows = deviceRows(window);
    for (int i = 0; i < rows.size(); ++i) {
        // The post-decrement runs only for matching rows, so nth 0 takes the first match and nth 1
        // the second. A row with no group box never matches.
        if (rows.at(i) && rowTexts(rows.at(i)).join(QLatin1Char('\n')).contains(text) && nth-- == 0) {
            return window->deviceManagerWindow->scanButtons().at(i);
        }
    }
    return nullptr;
}

QStringList deviceNames(MainWindow_ZVR* window)
{
    QStringList names;
    for (QGroupBox* row : deviceRows(window)) {
        const QStringList texts = row ? rowTexts(row) : QStringList();
        // A null row still gives an empty entry, so positions match scanButtons().
        names << texts.join(QStringLiteral(" / "));
    }
    return names;
}

void openDevice(MainWindow_ZVR* window, const QString& text, int nth)
{
    // From the file page the scan tab is clicked first. If that lands on the scan page, the back
    // button then returns to the device page.
    if (window->currentPage() != MainWindow_ZVR::DevicePage) {
        if (window->currentPage() == MainWindow_ZVR::FilePage) {
            click(window->scanTabBtn);
        }
        if (window->currentPage() == MainWindow_ZVR::ScanPage) {
            click(window->backButton);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(window->currentPage(), int(MainWindow_ZVR::DevicePage), PAGINOR_GUARD_MS);
    // The device list may take much longer than other steps to appear, so it gets its own longer
    // guard.
    QTRY_COMPARE_WITH_TIMEOUT(window->deviceManagerWindow->currentPage(),
                              int(DeviceManagerForm_ZVR::DeviceListPage), paginortest::guardMs(60000));
    QPushButton* button = deviceButton(window, text, nth);
    // If no row matches, the failure lists every row that was found.
    QVERIFY2(button, qPrintable(deviceNames(window).join(QStringLiteral(", "))));
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(window->currentPage(), int(MainWindow_ZVR::ScanPage), PAGINOR_GUARD_MS);
    QVERIFY(window->backButton->isVisible());
}

void scanFromTheFeeder(MainWindow_ZVR* window, const QString& text)
{
    openDevice(window, text);
    ScanForm_ZVR* page = window->scanWindow;
    QTRY_VERIFY_WITH_TIMEOUT(page->scan_ScannerBtn->isVisible() && page->scan_ScannerBtn->isEnabled(),
                             PAGINOR_GUARD_MS);
    auto* source = page->findChild<QComboBox*>(QStringLiteral("source"));
    QVERIFY(source);
    QVERIFY(choose(source, ScanOptionTexts::displayText(QStringLiteral("ADF"))));
    click(page->scan_ScannerBtn);
}

void chooseScannerOptions(MainWindow_ZVR* window, int dpi, const QString& source)
{
    ScanForm_ZVR* page = window->scanWindow;
    QTRY_VERIFY_WITH_TIMEOUT(page->scan_ScannerBtn->isVisible() && page->scan_ScannerBtn->isEnabled(),
                             PAGINOR_GUARD_MS);
    QComboBox* mode = page->findChild<QComboBox*>(QStringLiteral("mode"));
    QVERIFY(mode);
    QVERIFY(choose(mode, ScanOptionTexts::displayText(QStringLiteral("Color"))));
    auto* resolution = page->findChild<LSlider*>(QStringLiteral("resolution"));
    QVERIFY(resolution);
    QSlider* handle = resolution->slider();
    // The handle is focused so the keys reach it. After Home, the number of Right presses is dpi
    // minus the value Home left, and the comparison afterwards checks the outcome.
    handle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(handle, Qt::Key_Home);
    for (int i = resolution->value(); i < dpi; ++i) {
        QTest::keyClick(handle, Qt::Key_Right);
    }
    QCOMPARE(resolution->value(), dpi);
    QVERIFY(choose(page->imgFormatCBB, QStringLiteral("jpg")));
    auto* sourceBox = page->findChild<QComboBox*>(QStringLiteral("source"));
    QVERIFY(sourceBox);
    QVERIFY(choose(sourceBox, ScanOptionTexts::displayText(source)));
    // Choosing a source builds the column anew, from the stored choices.
    QTRY_VERIFY_WITH_TIMEOUT(page->findChild<QComboBox*>(QStringLiteral("source")) &&
                                 page->findChild<QComboBox*>(QStringLiteral("source"))->currentText() ==
                                     ScanOptionTexts::displayText(source),
                             PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(page->findChild<LSlider*>(QStringLiteral("resolution"))->value(), dpi,
                              PAGINOR_GUARD_MS);
}

void allModes(MainWindow_ZVR* window, const QString& shot)
{
    LGuiApplicationHelper* helper = LGuiApplicationHelper::instance();
    // This takes four shots under one name, each mode with its own suffix: light and dark, each in
    // normal and compact.
    for (auto theme : {LGuiApplicationHelper::LightType, LGuiApplicationHelper::DarkType}) {
        helper->setThemeType(theme);
        for (auto mode : {LGuiApplicationHelper::NormalMode, LGuiApplicationHelper::CompactMode}) {
            helper->setSizeMode(mode);
            // The next step waits until the window itself reports the size mode: 1 for compact, 0
            // for normal.
            QTRY_COMPARE_WITH_TIMEOUT(window->sizeMode(), mode == LGuiApplicationHelper::CompactMode ? 1 : 0,
                                      PAGINOR_GUARD_MS);
            QCOMPARE(window->isDarkType(), theme == LGuiApplicationHelper::DarkType);
            shoot(window, shot);
        }
    }
    // The window is put back to light and normal, so later steps and pictures start from that
    // state.
    helper->setThemeType(LGuiApplicationHelper::LightType);
    helper->setSizeMode(LGuiApplicationHelper::NormalMode);
    QTRY_COMPARE_WITH_TIMEOUT(window->sizeMode(), 0, PAGINOR_GUARD_MS);
}

namespace {
// Takes the entry with that name of an open menu: the pointer highlights it
// (else the arrow keys walk there) and Return takes it.
bool takeEntry(QMenu* menu, const QString& actionName)
{
    // steps counts the reachable entries up to and including the target. The key fallback presses
    // Down that many times, so a target that is the third enabled entry takes three presses.
    int steps = 0;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled()) {
            continue;
        }
        ++steps;
        if (action->objectName() != actionName) {
            continue;
        }
        // The pointer goes to the entry, which the menu then highlights as the
        // one Return takes; a pointer left elsewhere would pick its own entry.
        QTest::mouseMove(menu, menu->actionGeometry(action).center());
        // The menu gets 2 s to highlight the entry under the pointer before the keys take over.
        if (!QTest::qWaitFor([&] { return menu->activeAction() == action; }, 2000)) {
            qWarning() << "the pointer did not reach" << actionName << "; the arrow keys do";
            for (int i = 0; i < steps; ++i) {
                QTest::keyClick(menu, Qt::Key_Down);
            }
        }
        if (menu->activeAction() != action) {
            qWarning() << "the menu entry" << actionName << "cannot be reached";
            menu->close();
            return false;
        }
        QTest::keyClick(menu, Qt::Key_Return);
        return true;
    }
    qWarning() << "the menu has no entry" << actionName << "to take";
    menu->close();
    return false;
}
} // namespace

bool chooseFromContextMenu(QAbstractItemView* view, const QModelIndex& index, const QString& actionName,
                           const QString& shot)
{
    QWidget* target = view->viewport();
    const QPoint pos = view->visualRect(index).center();
    // A new attempt is made only when the menu never showed. Once it was seen, a failure is final.
    for (int attempt = 0; attempt < 3; ++attempt) {
        enum
        {
            NotSeen,
            Seen,
            Taken
        } state = NotSeen;
        QString triggered;
        QTimer timer;
        timer.setInterval(20);
        // sendEvent blocks while the menu runs its own event loop. This timer fires inside that
        // loop, finds the popup and acts on it.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !onScreen(menu)) {
                return;
            }
            timer.stop();
            state = Seen;
            // The timer is the context of this connection, so the connection goes when the timer
            // is destroyed at the end of the attempt.
            QObject::connect(menu, &QMenu::triggered, &timer,
                             [&triggered](QAction* action) { triggered = action->objectName(); });
            shootScreen(shot);
            if (takeEntry(menu, actionName)) {
                state = Taken;
            }
        });
        timer.start();
        // The menu opens where the pointer is, as after a right click there;
        // the event returns once the menu has closed.
        QTest::mouseMove(target, pos);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
        // This returns only after the menu has closed.
        QApplication::sendEvent(target, &event);
        if (state == Taken) {
            if (triggered != actionName) {
                qWarning() << "the menu ran" << triggered << "instead of" << actionName;
            }
            // Taken only means Return was pressed. Success also needs the triggered action to be
            // the one asked for.
            return triggered == actionName;
        }
        qWarning() << "the context menu closed" << (state == Seen ? "without" : "before it showed")
                   << actionName;
        if (state == Seen) {
            return false;
        }
    }
    return false;
}

// The timer is a child of the watch and starts at once, so dialogs are caught from construction
// on.
DialogWatch::DialogWatch() : m_timer(new QTimer(this))
{
    m_timer->setInterval(20);
    connect(m_timer, &QTimer::timeout, this, &DialogWatch::look);
    m_timer->start();
}

DialogWatch::~DialogWatch() = default;

void DialogWatch::answerNext(const QString& shot, const QString& answer)
{
    // Plans are used first in, first out: each new dialog takes the oldest plan.
    m_plans.append({shot, answer});
}

QDialog* DialogWatch::unanswered() const
{
    // This is null once the dialog has closed or been destroyed.
    return m_unanswered && m_unanswered->isVisible() ? m_unanswered.data() : nullptr;
}

void DialogWatch::look()
{
    // Entries that have become null are dropped before the scan.
    m_known.removeAll(nullptr);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || !onScreen(dialog) || m_known.contains(dialog)) {
            continue;
        }
        if (auto* ld = qobject_cast<LDialog*>(dialog)) {
            // seen records "title|message" for the program's dialogs and "title|" for any other
            // dialog.
            seen << ld->title() + QLatin1Char('|') + ld->message();
        } else {
            seen << dialog->windowTitle() + QLatin1Char('|');
        }
        m_known << dialog;
        if (m_plans.isEmpty()) {
            // With no plan left, the dialog stays open and is remembered for unanswered().
            m_unanswered = dialog;
            continue;
        }
        const Plan plan = m_plans.takeFirst();
        shootScreen(plan.shot);
        if (auto* ld = qobject_cast<LDialog*>(dialog)) {
            for (int i = 0; i < ld->buttonCount(); ++i) {
                if (ld->buttonText(i) == plan.answer) {
                    // Returning after one answer means at most one planned dialog is handled per
                    // tick. The others are found on later ticks.
                    click(ld->getButton(i));
                    return;
                }
            }
            qWarning() << "the dialog" << ld->message() << "has no button" << plan.answer;
            // If no button matches, the dialog is rejected, so it never blocks the test.
            ld->reject();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(dialog)) {
            // For a file dialog, an empty answer cancels; otherwise the answer is taken as the
            // folder to accept. A dialog of any other type uses up its plan without being
            // answered.
            if (plan.answer.isEmpty()) {
                chooser->reject();
            } else {
                chooser->setDirectory(plan.answer);
                static_cast<QDialog*>(chooser)->accept();
            }
        }
        return;
    }
}

} // namespace e2e
