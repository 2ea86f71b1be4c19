// The context menus and every file action of the file list page, on a real
// scan folder: combining, renaming, exporting, deleting, and handing files
// to the desktop (a fake "gio" on PATH, URL handlers, and a drawing
// application of the test's own on a private session bus).

#include "drawservice.h"
#include "filelistfixture.h"
#include "privatebus.h"
#include "rawentries.h"
#include "testwait.h"

#include "drawinterface/drawinterface.h"
#include "helper/globalhelper.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/fileoperations.h"
#include "windows/zvr/filerenamebar.h"

#include <lapplication.h>
#include <ldialog.h>
#include <lfloatingmessage.h>
#include <llabel.h>
#include <llineedit.h>
#include <llistview.h>
#include <lmessagemanager.h>

#include <QAction>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString kDrawService = QStringLiteral("com.lumetra.Draw");
const QString kDrawPath = QStringLiteral("/com/lumetra/Draw");

// Receives what the page hands to QDesktopServices::openUrl.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the handler, in arrival order. init() empties both recorders before each
    // test, so each test sees only its own URLs.
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler names this slot by the string "handle". It must stay a slot
    // with that name and a single QUrl argument, or openUrl can no longer reach it.
    void handle(const QUrl& url) { urls << url; }
};

// The drawing application's stand-in on its own connection and thread, so
// that the page's blocking call is answered.
class RunningDrawService
{
public:
    // The thread is started and the service moved onto it before any registration. Its slots then
    // answer from that thread while the main thread sits in the page's blocking call. The service
    // gets its own named connection, so answers need no main event loop.
    explicit RunningDrawService(const QString& address) : m_service(new DrawService(true))
    {
        m_thread.start();
        m_service->moveToThread(&m_thread);
        // The connection is known by m_name; the destructor reopens it by that same name to
        // unregister and disconnect.
        QDBusConnection connection = QDBusConnection::connectToBus(address, m_name);
        // Short-circuits: if connecting fails, neither registration is attempted. ok() then
        // reports false, and every test using this class stops at QVERIFY(service.ok()).
        m_ok = connection.isConnected() && connection.registerService(kDrawService) &&
               connection.registerVirtualObject(kDrawPath, m_service.get());
    }
    // Teardown runs in reverse of setup. Object and name are unregistered while the connection is
    // still up. The inner block drops the local handle before disconnectFromBus closes the named
    // connection. Finally the thread is stopped and joined.
    ~RunningDrawService()
    {
        {
            QDBusConnection connection(m_name);
            connection.unregisterObject(kDrawPath);
            connection.unregisterService(kDrawService);
        }
        QDBusConnection::disconnectFromBus(m_name);
        m_thread.quit();
        m_thread.wait();
    }
    // True only when the connection, the bus name and the object were all registered.
    bool ok() const { return m_ok; }
    QList<DrawService::Call> calls() const { return m_service->calls(); }
    // From here on, calls are recorded but left unanswered until release(). This lets a test check
    // the page's state while a call is still pending.
    void holdAnswers() { m_service->holdAnswers(); }
    // Answers the held calls, with an error of this name and the text "broken", or normally when
    // the name is empty. editDoesNotWaitForTheAnswer expects the result 1 after one held call.
    int release(const QString& errorName = QString())
    {
        return m_service->release(errorName, QStringLiteral("broken"));
    }

private:
    // Must be the same in the constructor and the destructor, which both look the connection up by
    // this name.
    const QString m_name = QStringLiteral("draw-service");
    // Declared before m_service, so members are destroyed service first. This happens after the
    // destructor body has already joined this thread.
    QThread m_thread;
    std::unique_ptr<DrawService> m_service;
    bool m_ok = false;
};

// Accepts the next folder chooser with the given folder, from the event loop
// the chooser runs.
void acceptNextFolderDialog(const QString& folder)
{
    // The export slot runs the folder chooser modally and does not return while it is open. The
    // test therefore polls every 20 ms from the chooser's own event loop. The timer has no parent
    // and keeps polling until a QFileDialog is the active modal widget.
    auto* timer = new QTimer();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, folder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopped before acting, so a later tick cannot touch this dialog again or answer a
        // chooser meant for another call.
        timer->stop();
        timer->deleteLater();
        // An empty folder stands for the user cancelling; exportNeverOverwrites uses it to check
        // that nothing is copied.
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        // The chooser's directory becomes the folder it answers with when accepted.
        dialog->setDirectory(folder);
        static_cast<QDialog*>(dialog)->accept();
    });
    timer->start();
}

// Plain files, hidden ones included and folders left out, sorted by name. Example: {"b.png",
// "scan(1).jpg", "scan.jpg"}, since '(' sorts before '.'.
QStringList sortedEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Names as raw bytes. A name that is not valid UTF-8 would not survive a round trip through
// QString for comparison.
QList<QByteArray> rawEntries(const QString& folder)
{
    return paginortest::rawEntries(QFile::encodeName(folder));
}

// Works on raw bytes, so a name that is not UTF-8 is created exactly as given. O_EXCL makes it
// fail on an existing file instead of overwriting. Success needs every byte written and a clean
// close.
bool writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

// Opened by POSIX open on the raw path, and the descriptor handed to QFile, which closes it
// (AutoCloseHandle). A missing file gives "<missing>". That marker matches no expected content, so
// a failed comparison shows what went wrong.
QByteArray readRaw(const QByteArray& path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return QByteArray("<missing>");
    }
    return file.readAll();
}
} // namespace

// Drives the page's actions against a real folder and checks the results on disk, in the emitted
// signals, in the logged gio calls and in the notices over the window.
class TestFileListActions : public QObject
{
    Q_OBJECT

private:
    // Started in initTestCase. Its address is put in DBUS_SESSION_BUS_ADDRESS before any page
    // exists, so every page talks to this bus.
    PrivateBus bus;
    // Holds the logging gio script and its log. init() puts this folder first on PATH for each
    // test.
    QTemporaryDir fakeBin;
    // PATH as it was at start. Each test's PATH is built from it, and cleanup() restores it.
    QByteArray originalPath;
    // Both are recreated for each test. cleanup() resets page before fixture, so the page is gone
    // before its folder is deleted.
    std::unique_ptr<FileListFixture> fixture;
    std::unique_ptr<FileListForm_ZVR> page;
    UrlRecorder fileUrls;
    UrlRecorder mailUrls;

    // Holds a gio that always fails. Only openingWithoutAHandlerIsTold puts it on PATH.
    QTemporaryDir failingBin;

    // The text of the newest notice over the page, empty when there is none.
    QString lastNotice() const
    {
        // Looks up the newest floating message over the page's window, as LMessageManager tracks
        // it.
        LFloatingMessage* notice = LMessageManager::instance()->lastMessage(page->window());
        return notice == nullptr ? QString() : notice->message();
    }

    // The log sits beside the script in fakeBin. init() deletes it, so every test counts from
    // zero.
    QString gioLog() const { return fakeBin.filePath(QStringLiteral("gio.log")); }
    // Each call writes its arguments one per line, then "--". Example: opening /d/a.jpg adds
    // {"open", "/d/a.jpg", "--"}, so calls are counted by the number of "--" lines.
    QStringList gioCalls() const
    {
        QFile file(gioLog());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Each file's content is its own name in UTF-8, which lets copies be checked by content. For
    // example, b.png holds 5 bytes. The iconList setting is written before construction: 0 is the
    // icon view and 1 the detail view in these tests.
    void makePage(const QStringList& names, int mode = 0)
    {
        for (const QString& name : names) {
            QVERIFY(fixture->writeBytes(name, name.toUtf8()));
        }
        FileListFixture::writeSetting(QStringLiteral("iconList"), QString::number(mode));
        page = std::make_unique<FileListForm_ZVR>();
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), PAGINOR_GUARD_MS));
        // The page is refreshed explicitly, then the helper waits until the worker's listing has
        // been applied as rows.
        page->slotRefreshData();
        QVERIFY(FileListFixture::waitForRows(*page));
    }
    // Returns column 0 of the first proxy row whose NameRole matches, or an invalid index when
    // none does. select() reports that case with the name.
    QModelIndex indexOf(const QString& name) const
    {
        const QSortFilterProxyModel* proxy = page->picViewProxyModel;
        for (int row = 0; row < proxy->rowCount(); ++row) {
            if (proxy->index(row, 0).data(FileListForm_ZVR::NameRole).toString() == name) {
                return proxy->index(row, 0);
            }
        }
        return {};
    }
    // Selects the files one after another in the view shown, as clicks with Ctrl would.
    void select(const QStringList& names)
    {
        // Uses the selection model of the view currently shown. In the detail view whole rows are
        // selected, as a click there would.
        QItemSelectionModel* selection = page->currentPage() == FileListForm_ZVR::DetailPage
                                             ? page->fileTableView->selectionModel()
                                             : page->fileListView->selectionModel();
        selection->clearSelection();
        const auto flags = page->currentPage() == FileListForm_ZVR::DetailPage
                               ? QItemSelectionModel::Select | QItemSelectionModel::Rows
                               : QItemSelectionModel::Select;
        for (const QString& name : names) {
            QVERIFY2(indexOf(name).isValid(), qPrintable(name));
            // One select per name, in the given order. The rename numbering and the combine lists
            // follow that order.
            selection->select(indexOf(name), flags);
        }
    }
    // Encoded paths in the form the page's merge signals carry them.
    QList<QByteArray> localPaths(const QStringList& names) const
    {
        QList<QByteArray> result;
        for (const QString& name : names) {
            result << QFile::encodeName(fixture->path(name));
        }
        return result;
    }
    QStringList paths(const QStringList& names) const
    {
        QStringList result;
        for (const QString& name : names) {
            result << fixture->path(name);
        }
        return result;
    }

private slots:
    void initTestCase()
    {
        // The private bus must be running before the environment points the page at it.
        QVERIFY2(bus.start(), qPrintable(bus.error()));
        // The page uses the session bus; this one is the test's own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        // Each call goes to the log in one write, its arguments and its end
        // mark together: the two detached calls of one Open run at once, and
        // writes of their own would interleave their lines.
        QFile gio(fakeBin.filePath(QStringLiteral("gio")));
        QVERIFY(gio.open(QIODevice::WriteOnly));
        // The script collects every argument, each followed by a newline, into one string. It then
        // appends that string and "--" in a single printf. Example: gio open /d/a.jpg appends
        // "open\n/d/a.jpg\n--\n". The log path is written into the script here.
        gio.write("#!/bin/sh\ncall=\"\"\nfor a in \"$@\"; do call=\"$call$a\n\"; done\n"
                  "printf '%s--\\n' \"$call\" >> \"" +
                  gioLog().toUtf8() + "\"\n");
        gio.close();
        // Without the execute bit the shell would not run it when found on PATH.
        QVERIFY(gio.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // A gio as on a desktop without a handler for the file: it says so and fails.
        QFile failing(failingBin.filePath(QStringLiteral("gio")));
        QVERIFY(failing.open(QIODevice::WriteOnly));
        // Prints the second argument, the target after "open", to stderr and exits with status 2.
        // The page must treat that exit as "no application".
        failing.write("#!/bin/sh\necho \"gio: $2: Failed to find default application for content type\" >&2\n"
                      "exit 2\n");
        failing.close();
        QVERIFY(
            failing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Saved once, before any test changes PATH.
        originalPath = qgetenv("PATH");
        // URLs the page hands to QDesktopServices::openUrl with these schemes reach the recorders
        // instead of the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &fileUrls, "handle");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mailUrls, "handle");
    }
    void cleanupTestCase()
    {
        // The line edits fade their clear buttons in; the last fade ends before the test does.
        QTest::qWait(300);
        // Handlers are removed so no later code reaches recorders owned by this test object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }
    void init()
    {
        // A fresh folder for each test. The fixture's constructor also names it in the settings as
        // the scan folder.
        fixture = std::make_unique<FileListFixture>();
        QVERIFY(fixture->isValid());
        QFile::remove(gioLog());
        // The logging gio is found before any gio already on PATH.
        qputenv("PATH", fakeBin.path().toUtf8() + ':' + originalPath);
        fileUrls.urls.clear();
        mailUrls.urls.clear();
        // Replaces any responder a previous test installed; deleteAsksFirst's responder captures
        // that test's locals by reference.
        LDialog::setTestResponder(LDialog::TestResponder());
    }
    void cleanup()
    {
        // The page goes first because it watches and lists the fixture's folder.
        page.reset();
        fixture.reset();
        // Also undoes the PATH changes that openingWithoutAHandlerIsTold and
        // withoutGioTheUrlOpenerTakesOver make.
        qputenv("PATH", originalPath);
    }

    void menusHoldTheirActionsInOrder()
    {
        // An empty folder is enough, since the menus exist whatever is listed.
        makePage({});
        QStringList names;
        for (QAction* action : page->listMenu->actions()) {
            // Separators become "|", so their positions are part of the comparison.
            names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        }
        QCOMPARE(names, (QStringList{"openAction", "editAction", "exportAction", "renameAction", "|",
                                     "displayInFileManagerAction", "combinePDFAction", "combineOFDAction",
                                     "attachToEMailAction", "|", "deleteAction"}));
        // The blank-space menu holds exactly the display-type submenu, then Select All.
        QCOMPARE(page->listMenu2->actions().size(), 2);
        QCOMPARE(page->listMenu2->actions().at(0)->menu(), page->showTypeMenu);
        QCOMPARE(page->listMenu2->actions().at(1), page->selectAllAction);
        QCOMPARE(page->showTypeMenu->actions(),
                 (QList<QAction*>{page->showType_iconAction, page->showType_listAction}));
    }

    // The PDF merge is enabled only when the selection holds neither a PDF nor an OFD. The OFD
    // merge is turned off only by a PDF. Example: a.jpg with c.ofd gives PDF off and OFD on. An
    // empty selection leaves both on.
    void combineEnableRules_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("ofd");
        QTest::newRow("images only") << QStringList{"a.jpg", "d.png"} << true << true;
        QTest::newRow("with a pdf") << QStringList{"a.jpg", "b.pdf"} << false << false;
        QTest::newRow("with a pdf among many") << QStringList{"a.jpg", "d.png", "b.pdf"} << false << false;
        QTest::newRow("with an ofd") << QStringList{"a.jpg", "c.ofd"} << false << true;
        QTest::newRow("pdf and ofd") << QStringList{"c.ofd", "b.pdf"} << false << false;
        QTest::newRow("nothing selected") << QStringList{} << true << true;
    }
    void combineEnableRules()
    {
        QFETCH(QStringList, selection);
        QFETCH(bool, pdf);
        QFETCH(bool, ofd);
        makePage({"a.jpg", "b.pdf", "c.ofd", "d.png"});
        // The same rules are checked in the icon view, then after switching to the detail view
        // through the setting and slotViewChange.
        for (int mode : {0, 1}) {
            if (mode == 1) {
                FileListFixture::writeSetting(QStringLiteral("iconList"), QStringLiteral("1"));
                page->slotViewChange();
                QVERIFY(FileListFixture::waitForRows(*page));
                QCOMPARE(page->currentPage(), int(FileListForm_ZVR::DetailPage));
            }
            select(selection);
            // Each action is set to the opposite of the expected state first, so the test passes
            // only if prepareMenu itself sets it.
            page->combinePDFAction->setEnabled(!pdf);
            page->combineOFDAction->setEnabled(!ofd);
            page->prepareMenu(0);
            QCOMPARE(page->combinePDFAction->isEnabled(), pdf);
            QCOMPARE(page->combineOFDAction->isEnabled(), ofd);
        }
    }

    void combineSendsTheWholeSelectionInOrder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("icon view") << 0;
        QTest::newRow("detail view") << 1;
    }
    void combineSendsTheWholeSelectionInOrder()
    {
        QFETCH(int, mode);
        QStringList names;
        // 250 names, zero-padded to three digits, from p000.jpg to p249.jpg. That is more than the
        // merge's limit of 200, so the page must not cut the list.
        for (int i = 0; i < 250; ++i) {
            names << QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        }
        makePage(names, mode);
        QStringList reversed = names;
        // A reversed selection shows that the signal carries the selection order, not the order of
        // the view.
        std::reverse(reversed.begin(), reversed.end());
        select(reversed);
        QSignalSpy pdf(page.get(), &FileListForm_ZVR::signalMergePDF);
        QSignalSpy ofd(page.get(), &FileListForm_ZVR::signalMergeOFD);
        page->slotListActionTriger(page->combinePDFAction);
        page->slotListActionTriger(page->combineOFDAction);
        QCOMPARE(pdf.count(), 1);
        QCOMPARE(ofd.count(), 1);
        // The merge keeps its limit of 200 and asks about the rest itself.
        QCOMPARE(pdf.first().first().value<QList<QByteArray>>(), localPaths(reversed));
        QCOMPARE(ofd.first().first().value<QList<QByteArray>>(), localPaths(reversed));

        // With nothing selected no merge signal is sent, so the count stays at 1.
        select({});
        page->slotListActionTriger(page->combinePDFAction);
        QCOMPARE(pdf.count(), 1);
    }

    // Forbidden characters are removed and leading blanks dropped. A trailing blank stays while
    // typing. Names are cut by bytes: 300 'a' become 239. 0x626b takes three bytes in UTF-8, so 79
    // of it make 237 bytes, while an 80th would make 240.
    void nameCleaning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clean");
        QTest::newRow("slash") << "a/b"
                               << "ab";
        QTest::newRow("forbidden set") << "x<y>z:*?|;,+=w"
                                       << "xyzw";
        QTest::newRow("quotes, backslash, brackets") << "a'b\"c\\d[e]f"
                                                     << "abcdef";
        QTest::newRow("leading blanks") << "   scan"
                                        << "scan";
        QTest::newRow("words") << "my scan"
                               << "my scan";
        QTest::newRow("blank at the end while typing") << "my "
                                                       << "my ";
        // 255 bytes of a file name less the longest number, "." and suffix.
        QTest::newRow("ASCII cut to 239 bytes")
            << QString(300, QLatin1Char('a')) << QString(239, QLatin1Char('a'));
        QTest::newRow("Chinese cut to 79 characters")
            << QString(100, QChar(0x626b)) << QString(79, QChar(0x626b));
    }
    void nameCleaning()
    {
        QFETCH(QString, typed);
        QFETCH(QString, clean);
        // The static cleaner and the line edit's live cleaning must agree. Every sample cleans to
        // a non-blank name, so the rename button is enabled, and the result stays within
        // kMaxNameBytes.
        QCOMPARE(FileRenameBar::cleanName(typed), clean);
        FileRenameBar bar;
        bar.fileNameText->setText(typed);
        QCOMPARE(bar.fileNameText->text(), clean);
        QVERIFY(bar.renameBtn->isEnabled());
        QVERIFY(bar.fileNameText->text().toLocal8Bit().size() <= FileRenameBar::kMaxNameBytes);
    }

    void renameBarControlsStandApartAndWhole_data()
    {
        // Four languages and four widths give sixteen rows, named like "zh_CN-768".
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        const QStringList languages = {"en", "zh_CN", "zh_HK", "zh_TW"};
        for (const QString& language : languages) {
            // The smallest window, a portrait screen, the default and a wide window.
            for (int width : {686, 768, 891, 1366}) {
                QTest::addRow("%s-%d", qPrintable(language), width) << language << width;
            }
        }
    }
    void renameBarControlsStandApartAndWhole()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        // The translator is installed only while the bar is constructed, since the bar takes its
        // texts then. Removing it right after keeps the later tests in English. An empty file name
        // means the language needs no translation.
        QTranslator translator;
        const QString file = GlobalHelper::translationFileForLocale(language);
        if (!file.isEmpty()) {
            QVERIFY(translator.load(QCoreApplication::applicationDirPath() + QLatin1Char('/') + file));
            QCoreApplication::installTranslator(&translator);
        }
        FileRenameBar bar;
        QCoreApplication::removeTranslator(&translator);
        // Shown as the page shows it, across the whole window.
        bar.showBar();
        bar.setFixedWidth(width);
        QVERIFY(QTest::qWaitForWindowExposed(&bar, PAGINOR_GUARD_MS));
        // Pending layout requests are flushed so the geometries read below are final.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QList<LLabel*> labels = bar.findChildren<LLabel*>();
        QVERIFY(labels.size() >= 2);
        for (const LLabel* label : labels) {
            // Labels that elide may legitimately be narrower than their hint. Every other label
            // must get at least its size hint.
            if (label->elideMode() != Qt::ElideNone) {
                continue;
            }
            QVERIFY2(label->width() >= label->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                                    .arg(label->text())
                                    .arg(label->width())
                                    .arg(label->sizeHint().width())));
        }
        QList<QWidget*> shown;
        // Only direct children that are visible and have a non-empty geometry take part. At least
        // six must be present.
        for (QWidget* child : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->geometry().isEmpty()) {
                shown << child;
            }
        }
        QVERIFY(shown.size() >= 6);
        auto describe = [](const QWidget* w) {
            const QRect r = w->geometry();
            return QStringLiteral("%1 (%2..%3)")
                .arg(w->metaObject()->className())
                .arg(r.left())
                .arg(r.right());
        };
        // Every pair is checked once, i.e. n·(n−1)/2 pairs. Each shown control must lie inside the
        // bar and overlap no other.
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(bar.rect().contains(shown.at(i)->geometry()), qPrintable(describe(shown.at(i))));
            for (int j = i + 1; j < shown.size(); ++j) {
                QVERIFY2(
                    !shown.at(i)->geometry().intersects(shown.at(j)->geometry()),
                    qPrintable(describe(shown.at(i)) + QStringLiteral(" covers ") + describe(shown.at(j))));
            }
        }
        // Where the window has the room, the fields keep their usual widths
        // and every text shows whole.
        if (width >= 891) {
            for (const LLabel* label : labels) {
                QCOMPARE(label->displayedText(), label->text());
            }
            // At the default width of 891 and above, the name and number fields keep their fixed
            // widths.
            QCOMPARE(bar.fileNameText->width(), 140);
            QCOMPARE(bar.fileNameNoText->width(), 120);
        }
    }

    void renameButtonNeedsAName()
    {
        // The bar starts with an empty name, so the button starts disabled. A name of only blanks,
        // or one that cleans to nothing like "///", disables it again.
        FileRenameBar bar;
        QVERIFY(!bar.renameBtn->isEnabled());
        bar.fileNameText->setText(QStringLiteral("doc"));
        QVERIFY(bar.renameBtn->isEnabled());
        bar.fileNameText->setText(QStringLiteral("   "));
        QVERIFY(!bar.renameBtn->isEnabled());
        bar.fileNameText->setText(QStringLiteral("///"));
        QCOMPARE(bar.fileNameText->text(), QString());
        QVERIFY(!bar.renameBtn->isEnabled());
    }

    void rename_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("after");
        // Trace of the first row: a.jpg becomes doc1.jpg. doc2 is taken by doc2.png, so b.png
        // becomes doc3.png and c.pdf becomes doc4.pdf. Each file keeps its own suffix.
        QTest::newRow("numbering skips a taken name")
            << QStringList{"a.jpg", "b.png", "c.pdf", "doc2.png"} << QStringList{"a.jpg", "b.png", "c.pdf"}
            << "doc"
            << "1" << QStringList{"doc1.jpg", "doc2.png", "doc3.png", "doc4.pdf"};
        QTest::newRow("selection order decides the numbers")
            << QStringList{"a.jpg", "b.jpg"} << QStringList{"b.jpg", "a.jpg"} << "p"
            << "5" << QStringList{"p5.jpg", "p6.jpg"};
        // "one" is not a number, so numbering starts at 0. " -1 " is trimmed to −1, giving n-1.jpg
        // and then n0.jpg.
        QTest::newRow("start that is not a number is 0")
            << QStringList{"a.jpg"} << QStringList{"a.jpg"} << "doc"
            << "one" << QStringList{"doc0.jpg"};
        QTest::newRow("negative start")
            << QStringList{"a.jpg", "b.jpg"} << QStringList{"a.jpg", "b.jpg"} << "n"
            << " -1 " << QStringList{"n-1.jpg", "n0.jpg"};
        // The selected file doc1.jpg already holds the name doc1, so it becomes doc2.jpg.
        QTest::newRow("own name counts as taken")
            << QStringList{"doc1.jpg"} << QStringList{"doc1.jpg"} << "doc"
            << "1" << QStringList{"doc2.jpg"};
        QTest::newRow("blank at the end is trimmed")
            << QStringList{"a.jpg"} << QStringList{"a.jpg"} << "my scan "
            << "1" << QStringList{"my scan1.jpg"};
    }
    void rename()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, selection);
        QFETCH(QString, base);
        QFETCH(QString, start);
        QFETCH(QStringList, after);
        makePage(files);
        select(selection);
        page->slotListActionTriger(page->renameAction);
        // While renaming, the bar is 56 pixels high and both views are disabled. After the click
        // it closes to height 0 and the views come back.
        QCOMPARE(page->renameWidget->height(), 56);
        QVERIFY(!page->fileListView->isEnabled());
        QVERIFY(!page->fileTableView->isEnabled());
        page->fileNameText->setText(base);
        page->fileNameNoText->setText(start);
        QTest::mouseClick(page->renameBtn, Qt::LeftButton);
        QCOMPARE(page->renameWidget->height(), 0);
        QVERIFY(page->fileListView->isEnabled());
        // The disk is checked right after the click, so the rename has finished by then. The rows
        // catch up only through the folder watch, hence the waiting comparison below.
        QCOMPARE(sortedEntries(fixture->folder()), after);
        // The rows follow through the folder watch.
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page), after, PAGINOR_GUARD_MS);
    }

    void renameSkipsGoneFilesAndCancelChangesNothing()
    {
        makePage({"a.jpg", "b.jpg"});
        select({"a.jpg", "b.jpg"});
        page->slotMenuRenameFile();
        page->fileNameText->setText(QStringLiteral("x"));
        QTest::mouseClick(page->cancelRenameBtn, Qt::LeftButton);
        QCOMPARE(page->renameWidget->height(), 0);
        QVERIFY(page->fileListView->isEnabled());
        QCOMPARE(sortedEntries(fixture->folder()), (QStringList{"a.jpg", "b.jpg"}));

        // Numbers follow the list, so the missing first file still uses 1 and b.jpg becomes
        // x2.jpg. The missing file is reported as failed.
        const auto outcome =
            FileOperations::renameFiles(localPaths({"gone.jpg", "b.jpg"}), QStringLiteral("x"), 1);
        QCOMPARE(outcome.renamed.size(), 1);
        QCOMPARE(outcome.renamed.first().second, QFile::encodeName(fixture->path("x2.jpg")));
        // The file that was not there is no success.
        QCOMPARE(outcome.failed.size(), 1);
        QCOMPARE(outcome.failed.first().path, QFile::encodeName(fixture->path("gone.jpg")));
    }

    void renameTellsWhichFilesWereNotRenamed_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("notice");
        QStringList twelve;
        QStringList twelveRenamed;
        // The field cuts the base so that the number and suffix still fit.
        const QString longBase(239, QLatin1Char('a'));
        for (int i = 1; i <= 12; ++i) {
            twelve << QStringLiteral("f%1.jpg").arg(i);
            twelveRenamed << longBase + QString::number(i) + QStringLiteral(".jpg");
        }
        // Sorted so it compares with sortedEntries, where for example a…a10.jpg comes before
        // a…a2.jpg.
        twelveRenamed.sort();
        QTest::newRow("twelve with a 250-byte base")
            << twelve << QString(250, QLatin1Char('a')) << QString() << twelveRenamed << QString();
        // With a.jpg gone, b.jpg still becomes doc2.jpg. The notice names the file and the
        // system's error text.
        QTest::newRow("a file gone before the rename")
            << QStringList{"a.jpg", "b.jpg"} << "doc"
            << "a.jpg" << QStringList{"doc2.jpg"}
            << "1 file(s) could not be renamed: a.jpg (No such file or directory)";
    }
    void renameTellsWhichFilesWereNotRenamed()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, base);
        QFETCH(QString, gone);
        QFETCH(QStringList, after);
        QFETCH(QString, notice);
        makePage(files);
        select(files);
        page->slotMenuRenameFile();
        page->fileNameText->setText(base);
        if (!gone.isEmpty()) {
            // Gone from the disk while the row still shows it.
            QVERIFY(QFile::remove(fixture->path(gone)));
        }
        QTest::mouseClick(page->renameBtn, Qt::LeftButton);
        QCOMPARE(sortedEntries(fixture->folder()), after);
        QCOMPARE(lastNotice(), notice);
    }

    void openingWithoutAHandlerIsTold_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("notice");
        QTest::newRow("open") << "openAction"
                              << "No application is available to open \"a.jpg\"";
        QTest::newRow("file manager") << "displayInFileManagerAction"
                                      << "No file manager is available";
        QTest::newRow("mail") << "attachToEMailAction"
                              << "No mail application is available";
    }
    void openingWithoutAHandlerIsTold()
    {
        QFETCH(QString, action);
        QFETCH(QString, notice);
        makePage({"a.jpg"});
        // The failing gio is now found first on PATH. Without the mailto handler, openUrl has
        // nothing to hand the mail link to. The handler is put back afterwards.
        qputenv("PATH", failingBin.path().toUtf8() + ':' + originalPath);
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        select({"a.jpg"});
        page->slotListActionTriger(page->findChild<QAction*>(action));
        QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), notice, PAGINOR_GUARD_MS);
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mailUrls, "handle");
    }

    void editDoesNotWaitForTheAnswer_data()
    {
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("notice");
        // A late error must still raise a notice; a late plain answer must raise none.
        QTest::newRow("late error") << "org.freedesktop.DBus.Error.Failed"
                                    << "The drawing application is not available";
        QTest::newRow("late answer") << ""
                                     << "";
    }
    void editDoesNotWaitForTheAnswer()
    {
        QFETCH(QString, errorName);
        QFETCH(QString, notice);
        makePage({"a.jpg"});
        RunningDrawService service(bus.address());
        QVERIFY(service.ok());
        // From here on the service records calls but answers none, until release().
        service.holdAnswers();
        select({"a.jpg"});
        // The slot returns while the call is still unanswered. The checks below show that the page
        // neither blocks nor reports anything early.
        page->slotMenuEditFile();
        // Back before any answer: nothing is told yet, and the page goes on.
        QCOMPARE(lastNotice(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, PAGINOR_GUARD_MS);
        QCOMPARE(lastNotice(), QString());
        QCOMPARE(service.release(errorName), 1);
        if (!notice.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(lastNotice(), notice, PAGINOR_GUARD_MS);
            return;
        }
        // The answer is in once a later call has been answered too.
        page->slotMenuEditFile();
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 2, PAGINOR_GUARD_MS);
        QCOMPARE(lastNotice(), QString());
    }

    void namesThatAreNotUtf8ActOnTheChosenFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("chosen");
        // Six actions times two names give twelve rows. Both names show as the same text, so each
        // action must tell them apart by the row's path bytes, not by its shown name.
        for (const char* action : {"delete", "rename", "export", "open", "edit", "combine"}) {
            // A byte that is no UTF-8, and the UTF-8 of the character it is shown as.
            QTest::addRow("%s scan\\xff", action) << action << QByteArray("scan\xff.jpg");
            QTest::addRow("%s scan\\ufffd", action) << action << QByteArray("scan\xef\xbf\xbd.jpg");
        }
    }
    void namesThatAreNotUtf8ActOnTheChosenFile()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, chosen);
        const QByteArray folder = QFile::encodeName(fixture->folder());
        const QList<QByteArray> names{QByteArray("scan\xef\xbf\xbd.jpg"), QByteArray("scan\xff.jpg")};
        for (const QByteArray& name : names) {
            QVERIFY(writeRaw(folder + '/' + name, "bytes of " + name));
        }
        // The name not chosen; it must stay on disk with its bytes unchanged.
        const QByteArray other = names.at(names.first() == chosen ? 1 : 0);
        makePage({});
        // Both files are listed as separate rows even though they show the same text.
        QCOMPARE(page->picViewProxyModel->rowCount(), 2);
        const QByteArray chosenPath = folder + '/' + chosen;
        QModelIndex row;
        for (int i = 0; i < 2; ++i) {
            const QModelIndex index = page->picViewProxyModel->index(i, 0);
            // The rows are matched on LocalPathRole, because NameRole would fit either row.
            if (index.data(FileListForm_ZVR::LocalPathRole).toByteArray() == chosenPath) {
                row = index;
            }
        }
        QVERIFY(row.isValid());
        page->fileListView->selectionModel()->select(row, QItemSelectionModel::Select);
        QCOMPARE(page->selectedLocalPaths(), QList<QByteArray>{chosenPath});

        if (action == QLatin1String("delete")) {
            // Answer 1 is the Delete button, as deleteAsksFirst confirms.
            LDialog::setTestResponder([](LDialog*) { return 1; });
            page->slotMenuDelFile();
            QCOMPARE(rawEntries(fixture->folder()), QList<QByteArray>{other});
        } else if (action == QLatin1String("rename")) {
            page->slotMenuRenameFile();
            // With the start field left as it is, the chosen file is expected to become doc1.jpg
            // and keep its bytes.
            page->fileNameText->setText(QStringLiteral("doc"));
            QTest::mouseClick(page->renameBtn, Qt::LeftButton);
            QCOMPARE(rawEntries(fixture->folder()), (QList<QByteArray>{"doc1.jpg", other}));
            QCOMPARE(readRaw(folder + "/doc1.jpg"), "bytes of " + chosen);
        } else if (action == QLatin1String("export")) {
            QTemporaryDir out;
            acceptNextFolderDialog(out.path());
            page->slotMenuOutputFile();
            // The export finishes later than the slot returns, so both the name and the content
            // are waited for.
            QTRY_COMPARE_WITH_TIMEOUT(rawEntries(out.path()), QList<QByteArray>{chosen}, PAGINOR_GUARD_MS);
            QTRY_COMPARE_WITH_TIMEOUT(readRaw(QFile::encodeName(out.path()) + '/' + chosen),
                                      "bytes of " + chosen, PAGINOR_GUARD_MS);
            // Exporting copies, so the scan folder must still hold both names.
            QCOMPARE(rawEntries(fixture->folder()), names);
        } else if (action == QLatin1String("open")) {
            page->slotMenuOpenFile();
            QTRY_COMPARE_WITH_TIMEOUT(gioCalls().count(QStringLiteral("--")), 1, PAGINOR_GUARD_MS);
            // A path that is no text goes to gio as its file:// URL, every byte kept.
            const QString expected = chosen == "scan\xff.jpg"
                                         ? QString::fromLatin1("file://" + chosenPath.toPercentEncoding("/"))
                                         : QFile::decodeName(chosenPath);
            QCOMPARE(gioCalls(), (QStringList{"open", expected, "--"}));
        } else if (action == QLatin1String("combine")) {
            QSignalSpy pdf(page.get(), &FileListForm_ZVR::signalMergePDF);
            QSignalSpy ofd(page.get(), &FileListForm_ZVR::signalMergeOFD);
            page->slotMenuOutputPDFFile();
            page->slotMenuOutputOFDFile();
            QCOMPARE(pdf.value(0).value(0).value<QList<QByteArray>>(), QList<QByteArray>{chosenPath});
            QCOMPARE(ofd.value(0).value(0).value<QList<QByteArray>>(), QList<QByteArray>{chosenPath});
        } else {
            RunningDrawService service(bus.address());
            QVERIFY(service.ok());
            page->slotMenuEditFile();
            QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, PAGINOR_GUARD_MS);
            QCOMPARE(service.calls().first().paths, QList<QByteArray>{chosenPath});
        }
        // Delete and rename remove the chosen path. The other actions must leave its bytes as they
        // were.
        if (action != QLatin1String("delete") && action != QLatin1String("rename")) {
            QCOMPARE(readRaw(chosenPath), "bytes of " + chosen);
        }
        QCOMPARE(readRaw(folder + '/' + other), "bytes of " + other);
        // No action in this test may report a failure.
        QCOMPARE(lastNotice(), QString());
    }

    void deletingAFileAlreadyGoneIsTold()
    {
        makePage({"a.jpg", "b.jpg"});
        select({"a.jpg", "b.jpg"});
        // Deleted behind the page's back, while its row is still selected.
        QVERIFY(QFile::remove(fixture->path("a.jpg")));
        LDialog::setTestResponder([](LDialog*) { return 1; });
        page->slotMenuDelFile();
        QCOMPARE(sortedEntries(fixture->folder()), QStringList());
        // b.jpg is still deleted; the notice counts only the one file that could not be.
        QCOMPARE(lastNotice(), QStringLiteral("1 file(s) could not be deleted"));
    }

    void exportTargets_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        // The free name is kept. Otherwise "(n)" is inserted before the last dot, counting up from
        // 1. A folder with the name blocks it as a file would, and a.b.pdf becomes a.b(1).pdf.
        QTest::newRow("free") << QStringList{} << "scan.jpg"
                              << "scan.jpg";
        QTest::newRow("taken") << QStringList{"scan.jpg"} << "scan.jpg"
                               << "scan(1).jpg";
        QTest::newRow("taken twice") << QStringList{"scan.jpg", "scan(1).jpg"} << "scan.jpg"
                                     << "scan(2).jpg";
        QTest::newRow("a folder takes the name too") << QStringList{"scan.jpg/"} << "scan.jpg"
                                                     << "scan(1).jpg";
        QTest::newRow("dots in the name") << QStringList{"a.b.pdf"} << "a.b.pdf"
                                          << "a.b(1).pdf";
    }
    void exportTargets()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, name);
        QFETCH(QString, target);
        QTemporaryDir out;
        for (const QString& entry : present) {
            // A trailing slash in the data marks a folder to create instead of a file.
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir(out.path()).mkdir(entry.chopped(1)));
            } else {
                QFile file(out.filePath(entry));
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        QCOMPARE(FileOperations::exportTarget(QFile::encodeName(out.path()), QFile::encodeName(name)),
                 QFile::encodeName(out.filePath(target)));
    }

    void exportNeverOverwrites()
    {
        makePage({"scan.jpg", "b.png"});
        QTemporaryDir out;
        // Both names are taken and hold "keep", so the exported scan.jpg must go to scan(2).jpg,
        // while b.png is free.
        for (const char* name : {"scan.jpg", "scan(1).jpg"}) {
            QFile file(out.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
        }
        select({"scan.jpg", "b.png"});
        acceptNextFolderDialog(out.path());
        page->slotListActionTriger(page->exportAction);
        QTRY_COMPARE_WITH_TIMEOUT(sortedEntries(out.path()),
                                  (QStringList{"b.png", "scan(1).jpg", "scan(2).jpg", "scan.jpg"}),
                                  PAGINOR_GUARD_MS);
        // The name can show up before the copy is complete. Waiting for b.png's five bytes ensures
        // the copy has been written.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(out.filePath("b.png")).size(), qint64(5), PAGINOR_GUARD_MS);
        // Exporting elsewhere leaves the page's own list unchanged.
        QCOMPARE(FileListFixture::shownNames(*page), (QStringList{"b.png", "scan.jpg"}));
        QFile copy(out.filePath(QStringLiteral("scan(2).jpg")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("scan.jpg"));
        for (const char* name : {"scan.jpg", "scan(1).jpg"}) {
            QFile kept(out.filePath(QLatin1String(name)));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("keep"));
        }

        // A cancelled chooser copies nothing.
        acceptNextFolderDialog(QString());
        page->slotMenuOutputFile();
        // The wait gives a wrongly started copy time to appear. Only the four earlier entries may
        // be present.
        QTest::qWait(100);
        QCOMPARE(sortedEntries(out.path()).size(), 4);
    }

    void exportIntoTheScanFolderMakesNumberedCopies()
    {
        makePage({"scan.jpg"});
        select({"scan.jpg"});
        // Exporting into the scan folder itself yields scan(1).jpg, which shows up in the list
        // through the folder watch.
        acceptNextFolderDialog(fixture->folder());
        page->slotMenuOutputFile();
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page),
                                  (QStringList{"scan(1).jpg", "scan.jpg"}), PAGINOR_GUARD_MS);
    }

    void deleteAsksFirst_data()
    {
        // Answers are button indices: 1 for Delete and 0 for Cancel. −1 stands for the dialog
        // being closed, which must delete nothing.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Delete") << 1 << true;
        QTest::newRow("Cancel") << 0 << false;
        QTest::newRow("closed") << -1 << false;
    }
    void deleteAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        makePage({"a.jpg", "b.jpg", "c.jpg"});
        select({"a.jpg", "c.jpg"});
        QString message;
        QStringList buttons;
        int defaultButton = -1;
        LDialog::ButtonType deleteType = LDialog::ButtonNormal;
        // The responder captures locals by reference. init() replaces it before another test can
        // run it.
        LDialog::setTestResponder([&](LDialog* dialog) {
            message = dialog->message();
            for (int i = 0; i < dialog->buttonCount(); ++i) {
                buttons << dialog->buttonText(i);
            }
            defaultButton = dialog->defaultButtonIndex();
            // Button 1 is Delete: it is the default and styled as a warning, so Enter deletes.
            deleteType = dialog->buttonType(1);
            return answer;
        });
        page->slotListActionTriger(page->deleteAction);
        QCOMPARE(message, QStringLiteral("Are you sure you want to delete the file(s) permanently?"));
        QCOMPARE(buttons, (QStringList{"Cancel", "Delete"}));
        QCOMPARE(defaultButton, 1);
        QCOMPARE(deleteType, LDialog::ButtonWarning);
        const QStringList expected = deleted ? QStringList{"b.jpg"} : QStringList{"a.jpg", "b.jpg", "c.jpg"};
        QCOMPARE(sortedEntries(fixture->folder()), expected);
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page), expected, PAGINOR_GUARD_MS);
        // No dialog remains as a child of the page once it has answered.
        QVERIFY(page->findChildren<LDialog*>().isEmpty());
    }

    void openAndShowStartGioWithArguments()
    {
        // Names with a space and shell characters must each reach gio as one intact argument. The
        // script logs every argument on its own line.
        makePage({"a b.jpg", "c;rm -rf x.png"});
        select({"c;rm -rf x.png", "a b.jpg"});
        page->slotListActionTriger(page->openAction);
        QTRY_COMPARE_WITH_TIMEOUT(gioCalls().count(QStringLiteral("--")), 2, PAGINOR_GUARD_MS);
        QStringList calls = gioCalls();
        // Two detached programs may write in either order; each call is open and one path.
        QStringList opened;
        // The log is read as triples of "open", a path and "--". The paths are sorted because the
        // two calls may finish in either order.
        for (int i = 0; i + 2 < calls.size(); i += 3) {
            QCOMPARE(calls.at(i), QStringLiteral("open"));
            QCOMPARE(calls.at(i + 2), QStringLiteral("--"));
            opened << calls.at(i + 1);
        }
        opened.sort();
        QCOMPARE(opened, paths({"a b.jpg", "c;rm -rf x.png"}));
        // gio handled the opening, so the URL handler must not have been used.
        QVERIFY(fileUrls.urls.isEmpty());

        QFile::remove(gioLog());
        // While both files are still selected, a double click must also produce two calls.
        page->slotListDoubleClicked(indexOf(QStringLiteral("a b.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(gioCalls().count(QStringLiteral("--")), 2, PAGINOR_GUARD_MS);

        QFile::remove(gioLog());
        page->slotListActionTriger(page->displayInFileManagerAction);
        // The folder is passed with a trailing slash.
        QTRY_COMPARE_WITH_TIMEOUT(gioCalls(), (QStringList{"open", fixture->folder() + "/", "--"}),
                                  PAGINOR_GUARD_MS);
    }

    void withoutGioTheUrlOpenerTakesOver()
    {
        makePage({"a.jpg"});
        // PATH now holds only the scan folder, which has no gio. Opening a file and showing the
        // folder therefore fall back to openUrl, which fileUrls records.
        qputenv("PATH", QFile::encodeName(fixture->folder()));
        select({"a.jpg"});
        page->slotMenuOpenFile();
        page->slotMenuOpenFolder();
        QCOMPARE(fileUrls.urls, (QList<QUrl>{QUrl::fromLocalFile(fixture->path("a.jpg")),
                                             QUrl::fromLocalFile(fixture->folder() + "/")}));
    }

    void mailLinkWithoutAttachment()
    {
        makePage({"a.jpg", "b.pdf"});
        // With nothing selected, no mail link is sent.
        page->slotMenuEmailFile();
        QVERIFY(mailUrls.urls.isEmpty());
        select({"a.jpg", "b.pdf"});
        page->slotListActionTriger(page->attachToEMailAction);
        QCOMPARE(mailUrls.urls.size(), 1);
        const QUrl url = mailUrls.urls.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        // The link has no address, only a subject and a body, and no attachment even though two
        // files are selected.
        QCOMPARE(url.path(), QString());
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Paginor"));
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
                 QString::fromUtf8("Paginor软件"));
        QCOMPARE(query.queryItems().size(), 2);
    }

    void editHandsTheFilesToTheDrawingApplication()
    {
        makePage({"b.jpg", "a.pdf", QString::fromUtf8("扫描.png")});
        RunningDrawService service(bus.address());
        QVERIFY(service.ok());
        // Selection order b.jpg, then 扫描.png, then a.pdf. The call must carry the paths in that
        // order, in local 8-bit encoding.
        select({"b.jpg", QString::fromUtf8("扫描.png"), "a.pdf"});
        page->slotListActionTriger(page->editAction);
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, PAGINOR_GUARD_MS);
        const DrawService::Call call = service.calls().first();
        // The files go to the openFiles method as an array of variants ("av").
        QCOMPARE(call.member, QStringLiteral("openFiles"));
        QCOMPARE(call.signature, QStringLiteral("av"));
        QList<QByteArray> sent;
        for (const QString& path : paths({"b.jpg", QString::fromUtf8("扫描.png"), "a.pdf"})) {
            sent << path.toLocal8Bit();
        }
        QCOMPARE(call.paths, sent);
        QVERIFY(LMessageManager::instance()->lastMessage(page->window()) == nullptr);

        // One proxy serves every use, and it goes with the page.
        page->slotMenuEditFile();
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 2, PAGINOR_GUARD_MS);
        QCOMPARE(page->findChildren<DrawInterface*>().size(), 1);
    }

    void missingDrawingApplicationGivesANotice()
    {
        makePage({"a.jpg"});
        select({"a.jpg"});
        // No service holds the drawing application's name on this bus, so the call fails and a
        // notice must appear.
        page->slotMenuEditFile();
        QTRY_VERIFY_WITH_TIMEOUT(LMessageManager::instance()->lastMessage(page->window()) != nullptr,
                                 PAGINOR_GUARD_MS);
        QCOMPARE(LMessageManager::instance()->lastMessage(page->window())->message(),
                 QStringLiteral("The drawing application is not available"));
    }

    void displayModeEntries()
    {
        makePage({"a.jpg"});
        QSignalSpy shown(page.get(), &FileListForm_ZVR::signalFileListShowTypeChanged);
        // The second entry of the display-type menu is the list entry. It stores iconList=1, moves
        // the check mark and switches to the detail page. The signal is expected twice, both times
        // with 1.
        page->showTypeMenu->actions().at(1)->trigger();
        QCOMPARE(GlobalHelper::readSettingValue(QStringLiteral("set"), QStringLiteral("iconList")),
                 QStringLiteral("1"));
        QVERIFY(page->showType_listAction->isChecked());
        QVERIFY(!page->showType_iconAction->isChecked());
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::DetailPage));
        QCOMPARE(shown.count(), 2);
        QCOMPARE(shown.at(0).at(0).toInt(), 1);
        QCOMPARE(shown.at(1).at(0).toInt(), 1);

        // The icon entry switches back and stores 0.
        page->showType_iconAction->trigger();
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::IconPage));
        QCOMPARE(GlobalHelper::readSettingValue(QStringLiteral("set"), QStringLiteral("iconList")),
                 QStringLiteral("0"));

        // Opening the blank-space menu reports the stored mode and sets the check marks.
        FileListFixture::writeSetting(QStringLiteral("iconList"), QStringLiteral("1"));
        // Only signals from the menu preparation below are counted.
        shown.clear();
        page->prepareMenu(1);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().toInt(), 1);
        QVERIFY(page->showType_listAction->isChecked());
    }

    void selectAllSelectsBothViews()
    {
        makePage({"a.jpg", "b.jpg", "c.jpg"});
        page->slotListActionTriger(page->selectAllAction);
        // Select All selects the three rows of the detail view as well.
        QCOMPARE(page->fileTableView->selectionModel()->selectedRows().size(), 3);
        // Each file once, although every column of the icon view's rows is selected.
        QCOMPARE(page->getListSelectedFile(), paths({"a.jpg", "b.jpg", "c.jpg"}));
        // Names the dispatch does not know do nothing.
        page->slotListActionTriger(page->createFolderAction);
        // Going through the dispatch, this action changes nothing: the page stays on the icon
        // view.
        page->slotListActionTriger(page->showType_iconAction);
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::IconPage));
    }
};

// The toolkit's application object gives the windows its style, palette and
// theme changes, as in the program.
int main(int argc, char** argv)
{
    // LApplication is created before the test object so the page's windows get the toolkit's style
    // and theme.
    LApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    TestFileListActions test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filelistactions.moc"
