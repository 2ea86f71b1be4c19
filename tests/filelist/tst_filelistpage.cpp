// The file list page on a real scan folder: what it lists and how, the size
// and time texts, the folder watch, and where the thumbnails land.

#include "filelistfixture.h"
#include "testwait.h"

#include "../codecs/badfiles.h"
#include "../codecs/workmeter.h"

#include "helper/filesystemwatcher.h"
#include "listview/listviewitemdata.h"
#include "listview/picitemdelegate.h"
#include "thread/picthread.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/filelistloader.h"

#include <lapplication.h>
#include <ldialog.h>
#include <lguiapplicationhelper.h>
#include <llabel.h>
#include <llineedit.h>
#include <llistview.h>
#include <lslider.h>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QHeaderView>
#include <QMutex>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {
// A thumbnail of a 64 x 48 picture fills 200 x 150; a type icon is drawn at any size.
bool hasThumbnail(const QModelIndex& index)
{
    // An invalid index gives an empty QVariant, so the cast yields a null icon with no sizes and
    // the check is false. rowOf() relies on this when a name is not, or not yet, listed.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    return icon.availableSizes().contains(QSize(200, 150));
}

QColor thumbnailColour(const QModelIndex& index)
{
    // Reads one pixel at the middle of the 200 x 150 pixmap. A solid test picture has the same
    // colour there whatever its scaling or edges.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    return icon.pixmap(QSize(200, 150)).toImage().pixelColor(100, 75);
}

bool near(const QColor& a, const QColor& b)
{
    // Each channel may drift by up to 15, which allows for JPEG encoding. Red (255,0,0) matches
    // (250,8,3), but never a green or blue thumbnail.
    return qAbs(a.red() - b.red()) < 16 && qAbs(a.green() - b.green()) < 16 && qAbs(a.blue() - b.blue()) < 16;
}

QImage solid(const QColor& colour)
{
    // A picture of the thumbnail size in one colour. It is handed straight to SlotSetPic as a
    // made-up worker reply, and its colour shows whether the reply landed on a row.
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}
} // namespace

// init() gives every test function a new scan folder, and cleanup() removes the page and then the
// folder. The page itself is built later by makePage, so a test can write files and settings
// before the page reads them.
class TestFileListPage : public QObject
{
    Q_OBJECT

private:
    // Holds the scan folder and writes the settings. It is rebuilt for each test in init().
    std::unique_ptr<FileListFixture> fixture;
    // Empty until makePage. It is reset in cleanup() before the fixture, so the page goes before
    // the folder it lists and watches.
    std::unique_ptr<FileListForm_ZVR> page;

    // The view mode is stored in settings before the page is constructed. The tests below use 0
    // for the icon view and 1 for the detail view (makePage(1) leads to DetailPage). The page is
    // shown and exposed so that view widths, viewport heights and scroll bars have real values for
    // the sight calculations.
    void makePage(int mode = 0)
    {
        FileListFixture::writeSetting(QStringLiteral("iconList"), QString::number(mode));
        page = std::make_unique<FileListForm_ZVR>();
        page->resize(900, 600);
        page->show();
        // A failed QVERIFY inside this helper returns only from the helper. Qt still marks the
        // test as failed.
        QVERIFY(QTest::qWaitForWindowExposed(page.get(), PAGINOR_GUARD_MS));
    }
    void refresh()
    {
        // Asks for a new listing, then waits until the rows have settled. Checks made straight
        // after refresh() therefore see the listing's final rows.
        page->slotRefreshData();
        QVERIFY(FileListFixture::waitForRows(*page));
    }
    QModelIndex shownIndex(int row, int column = 0) const
    {
        // Indexes go through the proxy model, so row numbers are in the order the views show,
        // which is by name. They are not in the listing order of picViewModel.
        return page->picViewProxyModel->index(row, column);
    }

private slots:
    void init()
    {
        // Every test starts from an empty folder of its own, so no file or watch notice carries
        // over from the test before.
        fixture = std::make_unique<FileListFixture>();
        QVERIFY(fixture->isValid());
        // Blank sort settings read as 0 and 0, which is name order from A to Z (see
        // sortSettings_data).
        FileListFixture::writeSetting(QStringLiteral("sort"), QString());
        FileListFixture::writeSetting(QStringLiteral("sortType"), QString());
        // A default responder clears any dialog responder a test installed, such as the counting
        // one in keys().
        LDialog::setTestResponder(LDialog::TestResponder());
    }
    void cleanup()
    {
        page.reset();
        fixture.reset();
    }
    // The line edits fade their clear buttons in; the last fade ends before the test does.
    void cleanupTestCase() { QTest::qWait(300); }

    void sizeText_data()
    {
        // readableFilesize divides by 1024 at each step and prints two decimals, from B up to PB.
        QTest::addColumn<qulonglong>("bytes");
        QTest::addColumn<QString>("text");
        // Below 1024 the count is printed as a whole number of bytes, with no decimals.
        QTest::newRow("nothing") << 0ULL << "0B";
        QTest::newRow("bytes") << 512ULL << "512B";
        QTest::newRow("last byte count") << 1023ULL << "1023B";
        QTest::newRow("one KB") << 1024ULL << "1.00KB";
        // 1029 / 1024 = 1.0049, which prints as 1.00KB.
        QTest::newRow("a little over one KB") << 1029ULL << "1.00KB";
        QTest::newRow("one and a half KB") << 1536ULL << "1.50KB";
        // 1048575 / 1024 = 1023.999. The unit stays KB because the value is under 1024 × 1024, but
        // two decimals round it up to 1024.00KB.
        QTest::newRow("one byte short of a MB") << 1048575ULL << "1024.00KB";
        QTest::newRow("one MB and a byte") << 1048577ULL << "1.00MB";
        // 3565158 / 1048576 = 3.40000, so 3.40MB.
        QTest::newRow("scan of 3.4 MB") << 3565158ULL << "3.40MB";
        QTest::newRow("five GB") << 5ULL * 1024 * 1024 * 1024 << "5.00GB";
        // 4096 × 1024⁵ bytes has no unit above PB to move to, so it prints as 4096.00PB.
        QTest::newRow("beyond PB stays PB") << 4096ULL * 1024 * 1024 * 1024 * 1024 * 1024 << "4096.00PB";
    }
    void sizeText()
    {
        QFETCH(qulonglong, bytes);
        QFETCH(QString, text);
        // A static call, so no page is needed to check the texts.
        QCOMPARE(FileListForm_ZVR::readableFilesize(bytes), text);
    }

    void suffixRule_data()
    {
        // "listed" means the page shows a row for the file. "inFolderListing" means
        // FileListLoader::listFolder returns its path. The rows below show the two can differ.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("inFolderListing");
        for (const char* name : {"a.jpg", "a.png", "a.bmp", "a.tif", "a.pdf", "a.ofd", "a.jpeg", "a.tiff",
                                 // As cameras, phones and the tools of other programs name them.
                                 "IMG_0001.JPG", "scan.JPEG", "a.Png", "b.TIFF", "c.tif", "d.PDF", "e.ofd",
                                 "scan.Tif", "f.BMP", "g.OFD",
                                 // A user's hidden files, also of a shape like the program's own.
                                 ".hidden.jpg", ".notes-Ab12Cd.jpg", ".2026121605000012-Ab12Cd.jpg",
                                 ".20261216050000123-Ab12C.jpg"}) {
            // The four picture types, PDF and OFD, in any letter case and hidden or not, are both
            // listed by listFolder and shown as rows.
            QTest::newRow(name) << QString::fromLatin1(name) << true << true;
        }
        // Other types, and a download not yet put in place.
        for (const char* name : {"notes.txt", "x.jpg.part", "a.jpgx", "jpg", "JPG", "a.jp"}) {
            // listFolder still returns these, but the page leaves them out of its rows and its
            // count. The folder listing is therefore wider than what the page shows.
            QTest::newRow(name) << QString::fromLatin1(name) << false << true;
        }
        // What a page or a capture is written under before it gets its name.
        for (const char* name : {".20261216050000123-Ab12Cd.jpg", ".20261216050000123(2)-x9Y8z7.pdf"}) {
            // Names of this shape are left out even by listFolder, so the page never sees them.
            QTest::newRow(name) << QString::fromLatin1(name) << false << false;
        }
    }
    void suffixRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QFETCH(bool, inFolderListing);
        // anchor.jpg always gives one listed row, so the count text is compared on a page with
        // items. Without it, an unlisted name would leave only the empty page.
        QVERIFY(fixture->writeBytes(name, "x"));
        QVERIFY(fixture->writeBytes(QStringLiteral("anchor.jpg"), "x"));
        makePage();
        refresh();
        QCOMPARE(FileListFixture::shownNames(*page).contains(name), listed);
        // The count under the view is of what the view shows.
        QCOMPARE(page->countText(), listed ? QStringLiteral("2 item(s)") : QStringLiteral("1 item(s)"));
        QCOMPARE(page->picViewModel->rowCount(), listed ? 2 : 1);
        // listFolder is given sort 0 and sortType 0 (name, ascending) and returns full paths. The
        // check only asks whether this file's path is among them.
        QCOMPARE(FileListLoader::listFolder(fixture->folder(), 0, 0).contains(fixture->path(name)),
                 inFolderListing);
    }

    void sortSettings_data()
    {
        // "sort" picks the key: 0 name, 1 type, 2 time, 3 size. A nonzero "sortType" reverses the
        // order, and 5 does so just as 1 does. The texts are parsed with toInt, so anything that
        // is not a number counts as 0.
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("sortType");
        QTest::addColumn<QStringList>("order");
        // b.png: 300 bytes, oldest; a.tif: 100 bytes, newest; c.jpg: 200 bytes, in between.
        QTest::newRow("name A to Z") << ""
                                     << "" << QStringList{"a.tif", "b.png", "c.jpg"};
        QTest::newRow("name Z to A") << "0"
                                     << "1" << QStringList{"c.jpg", "b.png", "a.tif"};
        QTest::newRow("type") << "1"
                              << "0" << QStringList{"c.jpg", "b.png", "a.tif"};
        QTest::newRow("type reversed") << "1"
                                       << "1" << QStringList{"a.tif", "b.png", "c.jpg"};
        QTest::newRow("oldest first") << "2"
                                      << "0" << QStringList{"b.png", "c.jpg", "a.tif"};
        QTest::newRow("newest first") << "2"
                                      << "5" << QStringList{"a.tif", "c.jpg", "b.png"};
        QTest::newRow("smallest first") << "3"
                                        << "0" << QStringList{"a.tif", "c.jpg", "b.png"};
        QTest::newRow("largest first") << "3"
                                       << "1" << QStringList{"b.png", "c.jpg", "a.tif"};
        QTest::newRow("not a number is name order") << "x"
                                                    << "y" << QStringList{"a.tif", "b.png", "c.jpg"};
    }
    void sortSettings()
    {
        QFETCH(QString, sort);
        QFETCH(QString, sortType);
        QFETCH(QStringList, order);
        QVERIFY(fixture->writeBytes(QStringLiteral("b.png"), QByteArray(300, 'b')));
        // Sizes are given in an order unlike both the name order and the time order, so each key
        // gives a different listing.
        QVERIFY(fixture->writeBytes(QStringLiteral("c.jpg"), QByteArray(200, 'c')));
        QVERIFY(fixture->writeBytes(QStringLiteral("a.tif"), QByteArray(100, 'a')));
        // Each file is dated back by a different span, so the time order (b.png oldest, a.tif
        // newest) does not depend on the order of writing.
        QVERIFY(fixture->age(QStringLiteral("b.png"), 300));
        QVERIFY(fixture->age(QStringLiteral("c.jpg"), 200));
        QVERIFY(fixture->age(QStringLiteral("a.tif"), 100));
        FileListFixture::writeSetting(QStringLiteral("sort"), sort);
        FileListFixture::writeSetting(QStringLiteral("sortType"), sortType);
        // QString::toInt returns 0 for "" and for "x", which is why both give name order A to Z.
        const int sortValue = sort.toInt();
        const int sortTypeValue = sortType.toInt();
        QStringList expected;
        for (const QString& name : order) {
            expected << fixture->path(name);
        }
        // The listing holds full paths, in the order the two settings ask for.
        QCOMPARE(FileListLoader::listFolder(fixture->folder(), sortValue, sortTypeValue), expected);
        // The rows come in listing order; the views show them by name whatever the setting.
        const FileListListing listing = FileListLoader::load(fixture->folder(), sortValue, sortTypeValue);
        QStringList loaded;
        // load() keeps listFolder's order but stores bare file names in each entry.
        for (const FileListEntry& entry : listing.entries) {
            loaded << entry.name;
        }
        QCOMPARE(loaded, order);
        makePage();
        refresh();
        // Whatever the sort settings, the page's proxy shows the rows by name.
        QCOMPARE(FileListFixture::shownNames(*page), (QStringList{"a.tif", "b.png", "c.jpg"}));
    }

    void listingLeavesOutFoldersLinksAndMissingFolders()
    {
        QVERIFY(fixture->writeBytes(QStringLiteral("real.jpg"), "x"));
        // A folder whose name ends in .jpg and a symbolic link to a real .jpg are written beside
        // it. Neither may appear in the listing.
        QVERIFY(QDir(fixture->folder()).mkdir(QStringLiteral("folder.jpg")));
        QVERIFY(QFile::link(fixture->path(QStringLiteral("real.jpg")),
                            fixture->path(QStringLiteral("link.jpg"))));
        QVERIFY(fixture->writeBytes(QStringLiteral(".hidden.jpg"), "x"));
        // Only the two plain files remain. ".hidden.jpg" sorts before "real.jpg" by name.
        QCOMPARE(FileListLoader::listFolder(fixture->folder(), 0, 0),
                 (QStringList{fixture->path(".hidden.jpg"), fixture->path("real.jpg")}));
        // A folder that does not exist gives an empty list, not an error.
        QVERIFY(FileListLoader::listFolder(fixture->path(QStringLiteral("gone")), 0, 0).isEmpty());
    }

    void rowTexts()
    {
        // 1536 bytes is 1.5 × 1024, which the size column must show as "1.50KB".
        QVERIFY(fixture->writeBytes(QStringLiteral("scan.pdf"), QByteArray(1536, 'p')));
        QVERIFY(fixture->age(QStringLiteral("scan.pdf"), 3 * 24 * 3600));
        // Read after age(), so the expected text carries the time set back by three days.
        const QDateTime modified = QFileInfo(fixture->path(QStringLiteral("scan.pdf"))).lastModified();
        // The detail view, whose table has the time, type and size columns checked below.
        makePage(1);
        refresh();
        QCOMPARE(page->picViewProxyModel->rowCount(), 1);
        QCOMPARE(shownIndex(0, 0).data().toString(), QStringLiteral("scan.pdf"));
        QCOMPARE(shownIndex(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("scan.pdf"));
        // PathRole holds the full path, while the display and tooltip texts hold only the name.
        QCOMPARE(shownIndex(0, 0).data(FileListForm_ZVR::PathRole).toString(), fixture->path("scan.pdf"));
        const auto data = shownIndex(0, 0).data(FileListForm_ZVR::ItemDataRole).value<PicListItemData>();
        QCOMPARE(data.picPath, fixture->path("scan.pdf"));
        QCOMPARE(data.picName, QStringLiteral("scan.pdf"));
        // The modification time, three days back, not the inode change time of a moment ago.
        QCOMPARE(shownIndex(0, 1).data().toString(),
                 modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // Only the presence of the type text is checked, not its wording.
        QVERIFY(!shownIndex(0, 2).data().toString().isEmpty());
        QCOMPARE(shownIndex(0, 3).data().toString(), QStringLiteral("1.50KB"));
        QCOMPARE(page->picViewModel->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Time Modified"));
    }

    void pagesAndEmptyFolder()
    {
        makePage();
        refresh();
        // An empty folder gives the empty page, and the count still reads zero items.
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::EmptyPage));
        QCOMPARE(page->countText(), QStringLiteral("0 item(s)"));

        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        QVERIFY(fixture->writeImage(QStringLiteral("b.jpg"), Qt::green));
        // The spy is set before the refresh that first fills the page. Its first emission carries
        // 0, the icon mode.
        QSignalSpy shown(page.get(), &FileListForm_ZVR::signalFileListShowTypeChanged);
        refresh();
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::IconPage));
        QCOMPARE(shown.value(0).value(0).toInt(), 0);
        QVERIFY(page->showType_iconAction->isChecked());
        QVERIFY(!page->picItemSlider->isHidden());

        // An emptied folder leaves no row of the earlier listing behind.
        page->fileListView->selectAll();
        // With the watches gone, the page learns of the two deletions only through the refresh
        // that follows, not through notices arriving in between.
        FileSystemWatcher::removeAllWatchPaths();
        QVERIFY(QFile::remove(fixture->path("a.jpg")));
        QVERIFY(QFile::remove(fixture->path("b.jpg")));
        refresh();
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::EmptyPage));
        QCOMPARE(page->picViewModel->rowCount(), 0);
        // The selection made before the files went does not survive the new, empty rows.
        QVERIFY(page->getListSelectedFile().isEmpty());
        QCOMPARE(page->countText(), QStringLiteral("0 item(s)"));
    }

    void otherFilesOnlyShowTheEmptyPage()
    {
        QVERIFY(fixture->writeBytes(QStringLiteral("a.txt"), "x"));
        makePage();
        // Created before the first view change, but cleared before the second one, so only the
        // second is counted.
        QSignalSpy rebuilt(page.get(), &FileListForm_ZVR::signalRowsRebuilt);
        // A view change also lists the folder. A folder with only a .txt file gives the empty
        // page, just as an empty folder does.
        page->slotViewChange();
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::EmptyPage));
        QCOMPARE(page->countText(), QStringLiteral("0 item(s)"));
        // A listed file beside it is one item, and a view change then keeps the rows.
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        // No refresh is asked for: the folder watch alone must bring the page from the empty page
        // to the icon page.
        QTRY_COMPARE_WITH_TIMEOUT(page->currentPage(), int(FileListForm_ZVR::IconPage), PAGINOR_GUARD_MS);
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->countText(), QStringLiteral("1 item(s)"));
        rebuilt.clear();
        page->slotViewChange();
        QVERIFY(FileListFixture::waitForRows(*page));
        // The second view change finds the same single row and rebuilds nothing.
        QCOMPARE(rebuilt.count(), 0);
    }

    void viewChangeKeepsRowsWhenTheCountHolds()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        makePage();
        refresh();
        // The first thumbnail must be in before the view switch, so the test can check that the
        // switch keeps it.
        QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(0)), PAGINOR_GUARD_MS);
        QSignalSpy rebuilt(page.get(), &FileListForm_ZVR::signalRowsRebuilt);
        QSignalSpy requests(page.get(), &FileListForm_ZVR::SignalPic);
        // The new mode is written to settings before slotViewChange, which then takes the page to
        // the detail view.
        FileListFixture::writeSetting(QStringLiteral("iconList"), QStringLiteral("1"));
        page->slotViewChange();
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->currentPage(), int(FileListForm_ZVR::DetailPage));
        QCOMPARE(rebuilt.count(), 0);
        QVERIFY(hasThumbnail(shownIndex(0)));
        QVERIFY(page->picItemSlider->isHidden());
        QVERIFY(page->showType_listAction->isChecked());
        // With the row count unchanged the rows stay, but the rows in sight of the new view are
        // asked for once.
        QCOMPARE(requests.count(), 1);
    }

    void refreshesArrivingTogetherEndInTheNewestFolderState()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        makePage();
        // With no watch, b.jpg can reach the page only through the second request below.
        FileSystemWatcher::removeAllWatchPaths();
        // The first listing may still be running when b.jpg is written and the second request
        // comes. The rows must end with the folder as the second request saw it.
        page->slotRefreshData();
        QVERIFY(fixture->writeImage(QStringLiteral("b.jpg"), Qt::green));
        page->slotViewChange();
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(FileListFixture::shownNames(*page), (QStringList{"a.jpg", "b.jpg"}));
    }

    void watcherUpdatesRowsAndCount()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        QVERIFY(fixture->writeImage(QStringLiteral("b.jpg"), Qt::green));
        makePage();
        refresh();
        // Waits for the second row's thumbnail, so the first thumbnails are in before the folder
        // changes.
        QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(1)), PAGINOR_GUARD_MS);
        QCOMPARE(page->countText(), QStringLiteral("2 item(s)"));

        // Created: a row, its thumbnail and one more in the count.
        QVERIFY(fixture->writeImage(QStringLiteral("c.jpg"), Qt::blue));
        // The new row is found only through the watch. The shown order is by name, so c.jpg is
        // third.
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page),
                                  (QStringList{"a.jpg", "b.jpg", "c.jpg"}), PAGINOR_GUARD_MS);
        QTRY_COMPARE_WITH_TIMEOUT(page->countText(), QStringLiteral("3 item(s)"), PAGINOR_GUARD_MS);
        QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(2)), PAGINOR_GUARD_MS);
        // The thumbnail at row 2 is c.jpg's blue one, not a picture from another row.
        QVERIFY(near(thumbnailColour(shownIndex(2)), Qt::blue));

        // Renamed: the row takes the new name and keeps its thumbnail.
        QVERIFY(QFile::rename(fixture->path("b.jpg"), fixture->path("d.jpg")));
        // After the rename the name order is a, c, d, so the renamed file moves to row 2.
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page),
                                  (QStringList{"a.jpg", "c.jpg", "d.jpg"}), PAGINOR_GUARD_MS);
        QVERIFY(hasThumbnail(shownIndex(2)));
        // Green is b.jpg's colour, so the thumbnail went with the file through the rename and was
        // not decoded anew for another row.
        QVERIFY(near(thumbnailColour(shownIndex(2)), Qt::green));
        QCOMPARE(shownIndex(2).data(FileListForm_ZVR::PathRole).toString(), fixture->path("d.jpg"));
        QCOMPARE(page->countText(), QStringLiteral("3 item(s)"));

        // Deleted: the row goes and the count follows.
        QVERIFY(QFile::remove(fixture->path("a.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page), (QStringList{"c.jpg", "d.jpg"}),
                                  PAGINOR_GUARD_MS);
        QTRY_COMPARE_WITH_TIMEOUT(page->countText(), QStringLiteral("2 item(s)"), PAGINOR_GUARD_MS);

        // Files of other types get neither a row nor a place in the count; renamed
        // into a listed type they appear, and renamed out of it they go.
        QVERIFY(fixture->writeBytes(QStringLiteral("notes.txt"), "x"));
        // Only e.png adds a row (c, d and e), so the model and the count reach 3 while notes.txt
        // stays out.
        QVERIFY(fixture->writeImage(QStringLiteral("e.png"), Qt::yellow));
        QTRY_COMPARE_WITH_TIMEOUT(page->picViewModel->rowCount(), 3, PAGINOR_GUARD_MS);
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->countText(), QStringLiteral("3 item(s)"));
        // Renamed to a type that is not listed, the row goes and the count drops back to 2.
        QVERIFY(QFile::rename(fixture->path("e.png"), fixture->path("e.txt")));
        QTRY_COMPARE_WITH_TIMEOUT(page->picViewModel->rowCount(), 2, PAGINOR_GUARD_MS);
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->countText(), QStringLiteral("2 item(s)"));
        // A text file renamed to an upper-case .JPG suffix gets a row. The expected shown order
        // puts NOTES.JPG ahead of the lower-case names.
        QVERIFY(QFile::rename(fixture->path("notes.txt"), fixture->path("NOTES.JPG")));
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page),
                                  (QStringList{"NOTES.JPG", "c.jpg", "d.jpg"}), PAGINOR_GUARD_MS);
        QVERIFY(FileListFixture::waitForRows(*page));
        QCOMPARE(page->countText(), QStringLiteral("3 item(s)"));
    }

    void aFileWrittenInStepsShowsItsFinalState_data()
    {
        // "firstBytes" is how much of the encoded picture the first write puts down (0 gives an
        // empty file). "hidden" turns the page's picture worker off between the two writes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("firstBytes");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("appears empty") << "photo.jpg" << 0 << false;
        QTest::newRow("appears with its first 100 bytes") << "download.png" << 100 << false;
        QTest::newRow("completed while the tab is hidden") << "copy.jpg" << 100 << true;
    }
    // Another program writes a file into the folder in two steps 3 s apart
    // (as a file manager's copy or a download does), keeping it open, with
    // nothing else changing in the folder.
    void aFileWrittenInStepsShowsItsFinalState()
    {
        QFETCH(QString, name);
        QFETCH(int, firstBytes);
        QFETCH(bool, hidden);
        // A 64 x 48 picture, encoded whole into memory in the format its suffix names, so it can
        // be written out in two parts.
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray whole;
        QBuffer encoded(&whole);
        QVERIFY(encoded.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&encoded, name.endsWith(QLatin1String(".png")) ? "png" : "jpg"));
        // The second part must be nonempty, or the second write would change nothing.
        QVERIFY(whole.size() > firstBytes);
        makePage();
        refresh();

        // The worker emits from its own thread, and a DirectConnection runs the lambda there. The
        // set of paths it decoded is therefore guarded by a mutex, both here and where it is read.
        QSet<QByteArray> rendered;
        QMutex mutex;
        connect(
            page->m_PicThread, &PicThread::SignalSetPicOfFile, page->m_PicThread,
            [&](const QImage&, int, const QByteArray& path) {
                const QMutexLocker lock(&mutex);
                rendered.insert(path);
            },
            Qt::DirectConnection);
        // Finds the row by name each time it is called, since other rows can shift it. It returns
        // an invalid index while the file is not shown.
        auto rowOf = [this, &name]() -> QModelIndex {
            const QStringList names = FileListFixture::shownNames(*page);
            const int row = names.indexOf(name);
            return row < 0 ? QModelIndex() : shownIndex(row);
        };
        // An empty text while the row is missing keeps the QTRY waits below waiting.
        auto sizeText = [this, &rowOf]() {
            const QModelIndex index = rowOf();
            return index.isValid() ? shownIndex(index.row(), FileListForm_ZVR::SizeColumn).data().toString()
                                   : QString();
        };

        QFile file(fixture->path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file stays open after the flush, so only the first part is on disk for now.
        QCOMPARE(file.write(whole.left(firstBytes)), qint64(firstBytes));
        QVERIFY(file.flush());
        // The page has listed the file as it was and tried its picture.
        QTRY_COMPARE_WITH_TIMEOUT(sizeText(), FileListForm_ZVR::readableFilesize(firstBytes),
                                  PAGINOR_GUARD_MS);
        // Waits until the worker has reported a decode of this path. The partial data has been
        // tried and, as the next check shows, gave no thumbnail.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QMutexLocker lock(&mutex);
                return rendered.contains(fixture->localPath(name));
            }(),
            PAGINOR_GUARD_MS);
        QVERIFY(!hasThumbnail(rowOf()));
        if (hidden) {
            // Turns the page's picture worker off, as when its tab is hidden. Only the size and
            // time texts can follow the second write.
            page->setPicThreadState(false);
        }

        QTest::qWait(3000);
        QCOMPARE(file.write(whole.mid(firstBytes)), qint64(whole.size() - firstBytes));
        file.close();

        // The grown size must reach the size column even with the worker off.
        const QString finalSize = FileListForm_ZVR::readableFilesize(whole.size());
        QTRY_COMPARE_WITH_TIMEOUT(sizeText(), finalSize, PAGINOR_GUARD_MS);
        if (hidden) {
            // Shown again, as the main window does at a click on the tab.
            page->setPicThreadState(true);
            // Turning the worker back on alone is not relied on: the view change asks again for
            // the rows in sight.
            page->slotViewChange();
        }
        QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(rowOf()), PAGINOR_GUARD_MS);
        QVERIFY(near(thumbnailColour(rowOf()), Qt::blue));
        QCOMPARE(sizeText(), finalSize);
        // The time column shows the modification time of the finished file, read after close().
        QCOMPARE(shownIndex(rowOf().row(), FileListForm_ZVR::TimeColumn).data().toString(),
                 QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        // The folder holds only this file, so the count stays at one item.
        QCOMPARE(page->countText(), QStringLiteral("1 item(s)"));
    }

    void iconViewSight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("max");
        // 700 / 194 gives 3 cells a line, and 582 / 194 gives 3 whole lines, so 9 cells starting
        // at cell 0.
        QTest::newRow("top, whole lines") << 700 << 600 << 0 << 194 << 0 << 582 << 0 << 9;
        // Scrolled by 100 px, 94 px of the first line and 100 px of a fourth line show, and the
        // count is 4 lines, 12 cells.
        QTest::newRow("part of a line scrolled") << 700 << 600 << 0 << 194 << 100 << 582 << 0 << 12;
        QTest::newRow("nearly a whole line scrolled") << 700 << 600 << 0 << 194 << 190 << 582 << 0 << 9;
        // 600 − 3 × 194 leaves an 18 px part line, which adds no cells.
        QTest::newRow("page step leaves a part line") << 700 << 600 << 0 << 194 << 0 << 600 << 0 << 9;
        // 640 − 3 × 194 leaves a 58 px part line, which adds a line of 3 cells.
        QTest::newRow("page step leaves a larger part") << 700 << 600 << 0 << 194 << 0 << 640 << 0 << 12;
        // Scrolled by 388 = 2 × 194, the first cell in sight is 2 lines × 3 = 6.
        QTest::newRow("third line on top") << 700 << 600 << 0 << 194 << 388 << 582 << 6 << 9;
        QTest::newRow("spacing counts") << 700 << 600 << 6 << 194 << 400 << 600 << 6 << 9;
        // 150 / 194 fits no cell on a line, so nothing is in sight.
        QTest::newRow("narrower than one cell") << 150 << 600 << 0 << 194 << 0 << 600 << 0 << 0;
        // 900 / 154 gives 5 a line. 570 / 154 is 3 lines plus a 108 px part line, which counts, so
        // 4 × 5 = 20.
        QTest::newRow("compact cells") << 900 << 570 << 0 << 154 << 0 << 570 << 0 << 20;
    }
    void iconViewSight()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, spacing);
        QFETCH(int, item);
        QFETCH(int, value);
        QFETCH(int, pageStep);
        QFETCH(int, now);
        QFETCH(int, max);
        // A static calculation, which returns the first cell in sight (now) and how many cells are
        // in sight (max).
        const auto range = FileListForm_ZVR::iconViewSight(width, height, spacing, item, value, pageStep);
        QCOMPARE(range.now, now);
        QCOMPARE(range.max, max);
    }

    void tableViewSight_data()
    {
        // A part row at the bottom counts: 560 / 30 is 18 rows and 20 px, which makes 19. The
        // first row is the scroll value over the row height, so 45 / 30 gives 1 and 3000 / 30
        // gives 100.
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("max");
        QTest::newRow("top") << 560 << 30 << 0 << 0 << 19;
        QTest::newRow("part of a row scrolled") << 560 << 30 << 45 << 1 << 19;
        QTest::newRow("far down") << 560 << 30 << 3000 << 100 << 19;
        // A row height of 0, as before any row has been measured, gives an empty range.
        QTest::newRow("no rows measured") << 560 << 0 << 0 << 0 << 0;
    }
    void tableViewSight()
    {
        QFETCH(int, height);
        QFETCH(int, rowHeight);
        QFETCH(int, value);
        QFETCH(int, now);
        QFETCH(int, max);
        const auto range = FileListForm_ZVR::tableViewSight(height, rowHeight, value);
        QCOMPARE(range.now, now);
        QCOMPARE(range.max, max);
    }

    void requestsCoverTheRowsInSight()
    {
        // 40 OFD files are more than fit in sight and give no picture to decode. Their names are
        // two-digit numbered, so name order is index order.
        for (int i = 0; i < 40; ++i) {
            QVERIFY(fixture->writeBytes(QStringLiteral("s%1.ofd").arg(i, 2, 10, QLatin1Char('0')), "x"));
        }
        makePage();
        QSignalSpy requests(page.get(), &FileListForm_ZVR::SignalPic);
        refresh();
        // A refresh sends exactly one request, and only for the cells in sight.
        QCOMPARE(requests.count(), 1);
        // The same sight the page computes at scroll value 0, with the viewport height as the page
        // step. The next check confirms that the scroll bar uses that height as its page step.
        const auto range = FileListForm_ZVR::iconViewSight(
            page->fileListView->width(), page->fileListView->height(), page->fileListView->spacing(),
            PicItemDelegate::nItemWH, 0, page->fileListView->viewport()->height());
        QCOMPARE(page->fileListView->verticalScrollBar()->pageStep(),
                 page->fileListView->viewport()->height());
        // The request's arguments are the paths of the cells in sight, the first row, how many
        // rows there are in sight, and the total number of rows.
        const QList<QVariant> request = requests.takeFirst();
        QList<QByteArray> expected;
        for (int i = 0; i < range.max; ++i) {
            expected << fixture->localPath(QStringLiteral("s%1.ofd").arg(i, 2, 10, QLatin1Char('0')));
        }
        QCOMPARE(request.at(0).value<QList<QByteArray>>(), expected);
        QCOMPARE(request.at(1).toInt(), 0);
        QCOMPARE(request.at(2).toInt(), range.max);
        QCOMPARE(request.at(3).toInt(), 40);

        // Scrolling asks for the rows then in sight.
        QScrollBar* bar = page->fileListView->verticalScrollBar();
        // There must be at least a whole line to scroll, or setValue would be clamped.
        QVERIFY(bar->maximum() > PicItemDelegate::nItemWH);
        // Scrolling by one cell height moves one line. The request sent then starts at the first
        // cell of the second line.
        bar->setValue(PicItemDelegate::nItemWH);
        QVERIFY(!requests.isEmpty());
        // The cells per line, taken as the view width over the cell size, and the index the
        // request must now start at.
        const int perLine = page->fileListView->width() / PicItemDelegate::nItemWH;
        QCOMPARE(requests.last().at(1).toInt(), perLine);
        QCOMPARE(requests.last().at(0).value<QList<QByteArray>>().first(),
                 fixture->localPath(QStringLiteral("s%1.ofd").arg(perLine, 2, 10, QLatin1Char('0'))));
    }

    void thumbnailsLandOnTheirRowsInBothViews_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("icon view") << 0;
        QTest::newRow("detail view") << 1;
    }
    void thumbnailsLandOnTheirRowsInBothViews()
    {
        QFETCH(int, mode);
        // The files are written in an order unlike the name order (a.png, b.bmp, c.jpg, d.ofd), so
        // a thumbnail put on the wrong row shows the wrong colour.
        QVERIFY(fixture->writeImage(QStringLiteral("c.jpg"), Qt::blue));
        QVERIFY(fixture->writeImage(QStringLiteral("a.png"), Qt::red));
        QVERIFY(fixture->writeImage(QStringLiteral("b.bmp"), Qt::green));
        QVERIFY(fixture->writeBytes(QStringLiteral("d.ofd"), "x"));
        makePage(mode);
        refresh();
        for (int row = 0; row < 3; ++row) {
            // The OFD file at row 3 is left out, since it never gets a 200 x 150 thumbnail.
            QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(row)), PAGINOR_GUARD_MS);
        }
        QVERIFY(near(thumbnailColour(shownIndex(0)), Qt::red));
        QVERIFY(near(thumbnailColour(shownIndex(1)), Qt::green));
        QVERIFY(near(thumbnailColour(shownIndex(2)), Qt::blue));
        // An OFD file gives no picture: its row shows the type icon at the thumbnail size.
        QTRY_VERIFY_WITH_TIMEOUT(qvariant_cast<QIcon>(shownIndex(3).data(Qt::DecorationRole))
                                     .availableSizes()
                                     .contains(QSize(200, 200)),
                                 PAGINOR_GUARD_MS);
    }

    // The fuzz seed frame.pdf (1.4 KB whose page draws a JPEG claiming 65535 x 65535 pixels over
    // 32 x 24) beside JPEGs. Once the thumbnail before it has come the worker takes the PDF: a new
    // request then returns at once instead of waiting for the worker, and every row in sight gets
    // its reply, the JPEGs their pictures and the PDF its type icon.
    void aPdfThatClaimsAHugeImageHoldsUpNothing()
    {
        const QByteArray seed = BadFiles::withFrame(BadFiles::jpeg(32, 24, 3), 8, 65535, 65535);
        // a.jpg sorts before b.pdf, so the PDF is the second row, with the JPEGs c.jpg to g.jpg
        // after it.
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        QVERIFY(fixture->writeBytes(QStringLiteral("b.pdf"), BadFiles::jpegImagePdf("65535", "65535", seed)));
        const QList<QColor> colours{Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
        for (int i = 0; i < colours.size(); ++i) {
            // 'c' + i names the files c.jpg to g.jpg, which are shown at rows 2 to 6 in the order
            // of the colours.
            QVERIFY(fixture->writeImage(QString(QChar('c' + i)) + QStringLiteral(".jpg"), colours.at(i)));
        }
        makePage(1);
        refresh();
        // The thumbnail of the row before the PDF has come, so the worker has moved on to the PDF.
        QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(0)), PAGINOR_GUARD_MS);

        // The request as the page sends it on a scroll or a new file, delivered here and now.
        const WorkMeter::Cost request = WorkMeter::measure([&] {
            page->slotPaintTablePic(0);
            QCoreApplication::sendPostedEvents(page->m_PicThread, QEvent::MetaCall);
        });
        // The request must return within 500 ms while the PDF is being worked on. On failure the
        // message describes the measured cost.
        QVERIFY2(request.milliseconds <= 500, WorkMeter::describe(request).constData());

        for (int i = 0; i < colours.size(); ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(2 + i)), PAGINOR_GUARD_MS);
            QVERIFY(near(thumbnailColour(shownIndex(2 + i)), colours.at(i)));
        }
        // The PDF still gets its reply: its row shows the 200 x 200 type icon instead of a
        // thumbnail.
        QTRY_VERIFY_WITH_TIMEOUT(qvariant_cast<QIcon>(shownIndex(1).data(Qt::DecorationRole))
                                     .availableSizes()
                                     .contains(QSize(200, 200)),
                                 PAGINOR_GUARD_MS);
    }

    void signatureConnectionCarriesTheRequest()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        makePage();
        // The page's own worker is off, so the thumbnails come only from the worker made here.
        page->setPicThreadState(false);
        PicThread worker;
        QSemaphore arrived;
        QList<int> rows;
        // The lambda runs in the worker's thread. The semaphore gives a count the test thread can
        // poll, and rows is read only after stop().
        connect(
            &worker, &PicThread::SignalSetPic, &worker,
            [&](const QImage&, int num) {
                rows << num;
                arrived.release();
            },
            Qt::DirectConnection);
        worker.start();
        // A connection by signature strings returns false if the signal and slot argument lists do
        // not match, so this checks that the page's signal and the worker's slot agree.
        QVERIFY(connect(page.get(), SIGNAL(SignalPic(QList<QByteArray>, int, int, int)), &worker,
                        SLOT(SlotAddPic(QList<QByteArray>, int, int, int)), Qt::QueuedConnection));
        refresh();
        QTRY_VERIFY_WITH_TIMEOUT(arrived.available() > 0, PAGINOR_GUARD_MS);
        worker.stop();
        // The first reply is for row 0, the single row of a.jpg.
        QCOMPARE(rows.value(0), 0);
    }

    void staleRepliesAreDropped()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        QVERIFY(fixture->writeImage(QStringLiteral("b.jpg"), Qt::green));
        QVERIFY(fixture->writeImage(QStringLiteral("c.jpg"), Qt::blue));
        makePage(1);
        refresh();
        for (int row = 0; row < 3; ++row) {
            QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(row)), PAGINOR_GUARD_MS);
        }
        // With the worker off, no real reply can overwrite the made-up ones below.
        page->setPicThreadState(false);

        // A reply whose row now shows another file is not put there.
        page->SlotSetPic(solid(Qt::magenta), 0, fixture->localPath("c.jpg"));
        QVERIFY(near(thumbnailColour(shownIndex(0)), Qt::red));

        // After a sort the rows hold other files: the replies of the old order are dropped...
        QSignalSpy requests(page.get(), &FileListForm_ZVR::SignalPic);
        page->setPicThreadState(true);
        // Sorts the table by name, descending, so row 0 now shows c.jpg.
        page->fileTableView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(FileListFixture::shownNames(*page), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
        // This reply names a.jpg for row 0, which was right before the sort. Row 0 now holds c.jpg
        // and keeps its blue.
        page->SlotSetPic(solid(Qt::magenta), 0, fixture->localPath("a.jpg"));
        QVERIFY(near(thumbnailColour(shownIndex(0)), Qt::blue));
        // ...and the rows in sight are asked for again, but not decoded again:
        // each holds its place with an empty path, as it has its thumbnail.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().at(0).value<QList<QByteArray>>(),
                 (QList<QByteArray>{QByteArray(), QByteArray(), QByteArray()}));
        // The same sort again only repaints.
        page->fileTableView->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(requests.count(), 1);

        // After a delete the reply of the file gone does not land on its follower.
        page->setPicThreadState(false);
        QVERIFY(QFile::remove(fixture->path("b.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(FileListFixture::shownNames(*page), (QStringList{"c.jpg", "a.jpg"}),
                                  PAGINOR_GUARD_MS);
        // After b.jpg goes, a.jpg moves up to row 1. A reply for b.jpg at row 1 does not land
        // there.
        page->SlotSetPic(solid(Qt::magenta), 1, fixture->localPath("b.jpg"));
        QVERIFY(near(thumbnailColour(shownIndex(1)), Qt::red));
        // A row beyond the end is no row at all.
        page->SlotSetPic(solid(Qt::magenta), 7, fixture->localPath("a.jpg"));
        // The reply meant for the row does land.
        page->SlotSetPic(solid(Qt::magenta), 1, fixture->localPath("a.jpg"));
        // The path and the row agree, so the magenta picture replaces the red one.
        QVERIFY(near(thumbnailColour(shownIndex(1)), Qt::magenta));
    }

    void renamedRowsShowTheirOwnFiles()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        QVERIFY(fixture->writeImage(QStringLiteral("b.jpg"), Qt::blue));
        QVERIFY(fixture->writeImage(QStringLiteral("c.jpg"), Qt::green));
        makePage();
        refresh();
        for (int row = 0; row < 3; ++row) {
            QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(row)), PAGINOR_GUARD_MS);
        }
        // The watcher is a single shared instance. The spy tells when it has reported the renames
        // the page made itself.
        QSignalSpy notices(FileSystemWatcher::getInstance(), &FileSystemWatcher::signalFileNameChanged);
        // b, then a: doc1 is the blue file, doc2 the red one.
        QItemSelectionModel* selection = page->fileListView->selectionModel();
        selection->select(shownIndex(1), QItemSelectionModel::Select);
        selection->select(shownIndex(0), QItemSelectionModel::Select);
        // Renames the selected files to the base name given below, numbering them in the order
        // they were selected.
        page->slotMenuRenameFile();
        page->fileNameText->setText(QStringLiteral("doc"));
        QTest::mouseClick(page->renameBtn, Qt::LeftButton);
        // QMap keeps its keys sorted, so keys() lists them in the order the rows show them.
        const QMap<QString, QColor> colours{{QStringLiteral("c.jpg"), Qt::green},
                                            {QStringLiteral("doc1.jpg"), Qt::blue},
                                            {QStringLiteral("doc2.jpg"), Qt::red}};
        // A row may still be waiting with its type icon. A thumbnail, once there, must be that
        // file's own colour.
        auto rowsShowTheirFiles = [&] {
            if (FileListFixture::shownNames(*page) != QStringList(colours.keys())) {
                return false;
            }
            for (int row = 0; row < 3; ++row) {
                // Until its thumbnail comes, a row shows the type icon, never another file's picture.
                if (hasThumbnail(shownIndex(row)) &&
                    !near(thumbnailColour(shownIndex(row)), colours.value(colours.keys().at(row)))) {
                    return false;
                }
            }
            return true;
        };
        // At once, before the folder's notice...
        QVERIFY(rowsShowTheirFiles());
        // Waits for every row's thumbnail, so the check after it sees pictures and not only icons.
        for (int row = 0; row < 3; ++row) {
            QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(row)), PAGINOR_GUARD_MS);
        }
        QVERIFY(rowsShowTheirFiles());
        // ...and after it, once the page has followed the folder.
        QTRY_VERIFY_WITH_TIMEOUT(notices.count() > 0, PAGINOR_GUARD_MS);
        // The page may rebuild its rows once the notices come in. The thumbnails must then still
        // be each file's own.
        QVERIFY(FileListFixture::waitForRows(*page, PAGINOR_GUARD_MS));
        for (int row = 0; row < 3; ++row) {
            QTRY_VERIFY_WITH_TIMEOUT(hasThumbnail(shownIndex(row)), PAGINOR_GUARD_MS);
        }
        QVERIFY(rowsShowTheirFiles());
    }

    void rowsMatchTheFolderAfterChangesDuringAListing()
    {
        // 5000 files make a listing take long enough for changes to land while it runs. Each round
        // creates 20 files and removes 20 others.
        constexpr int kFiles = 5000;
        constexpr int kChanges = 20;
        for (int i = 0; i < kFiles; ++i) {
            QVERIFY(fixture->writeBytes(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')), "x"));
        }
        makePage(1);
        refresh();
        QCOMPARE(page->picViewModel->rowCount(), kFiles);
        // Sorted, so the comparison with the folder ignores the order in which the page shows the
        // rows.
        auto sortedShown = [this] {
            QStringList names = FileListFixture::shownNames(*page);
            names.sort();
            return names;
        };
        // Where the listing's reading and the notices fall is the machine's
        // business; a few rounds make the race of the two likely.
        for (int round = 0; round < 3; ++round) {
            // The changes are made while a listing of the folder runs; their
            // notices reach the page before that listing is done.
            page->slotRefreshData();
            for (int i = 0; i < kChanges; ++i) {
                const int n = round * kChanges + i;
                QVERIFY(
                    fixture->writeBytes(QStringLiteral("new%1.jpg").arg(n, 2, 10, QLatin1Char('0')), "x"));
                // Every seventh old file is removed (n × 7 for n from 0 to 59), so no file is
                // removed twice across the rounds.
                QVERIFY(QFile::remove(
                    fixture->path(QStringLiteral("p%1.jpg").arg(n * 7, 4, 10, QLatin1Char('0')))));
            }
            // The folder's own account of its files, sorted by name to match sortedShown.
            const QStringList onDisk = QDir(fixture->folder()).entryList(QDir::Files, QDir::Name);
            // Each round adds as many files as it removes, so the folder always holds 5000.
            QCOMPARE(onDisk.size(), kFiles);
            QTRY_COMPARE_WITH_TIMEOUT(sortedShown(), onDisk, PAGINOR_GUARD_MS);
            QVERIFY(FileListFixture::waitForRows(*page, PAGINOR_GUARD_MS));
            // Checked again after the rows have settled, so a later notice or a late listing has
            // not undone the match.
            QCOMPARE(sortedShown(), onDisk);
            QCOMPARE(page->picViewModel->rowCount(), kFiles);
            QCOMPARE(page->countText(), QStringLiteral("%1 item(s)").arg(kFiles));
        }
    }

    void eachNewFileOfAScanIsDecodedAtMostTwice()
    {
        makePage();
        refresh();
        QMutex mutex;
        // Counts decodes per path. The lambda runs in the worker's thread, so the counts are
        // guarded by the mutex.
        QHash<QByteArray, int> decodes;
        connect(
            page->m_PicThread, &PicThread::SignalSetPicOfFile, page->m_PicThread,
            [&](const QImage&, int, const QByteArray& path) {
                const QMutexLocker lock(&mutex);
                ++decodes[path];
            },
            Qt::DirectConnection);
        // Recomputes the cells in sight at the current scroll and checks that each shown row among
        // them has its thumbnail.
        auto rowsInSightHaveThumbnails = [this] {
            const auto sight = FileListForm_ZVR::iconViewSight(
                page->fileListView->width(), page->fileListView->height(), page->fileListView->spacing(),
                PicItemDelegate::nItemWH, page->fileListView->verticalScrollBar()->value(),
                page->fileListView->viewport()->height());
            // Stops at the last row as well, since fewer rows than cells in sight may be shown.
            for (int row = sight.now;
                 row < sight.now + sight.max && row < page->picViewProxyModel->rowCount(); ++row) {
                if (!hasThumbnail(shownIndex(row))) {
                    return false;
                }
            }
            return true;
        };
        // Each page is written under a hidden name and put in place, and a
        // refresh is asked for after each one, as a scan does; the next page
        // comes once the page has shown this one.
        constexpr int kPages = 20;
        for (int i = 0; i < kPages; ++i) {
            const QString name = QStringLiteral("scan%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            // Written under a hidden name first and then renamed into place, so the page never
            // lists a half-written picture under the final name.
            QVERIFY(fixture->writeImage(QStringLiteral(".") + name, Qt::red));
            QVERIFY(QFile::rename(fixture->path(QStringLiteral(".") + name), fixture->path(name)));
            // An explicit refresh on top of the watch notices for the same file. The decode counts
            // show whether the two together decode a file more than twice.
            page->slotRefreshData();
            QTRY_VERIFY_WITH_TIMEOUT(FileListFixture::shownNames(*page).contains(name), PAGINOR_GUARD_MS);
            QVERIFY(FileListFixture::waitForRows(*page, PAGINOR_GUARD_MS));
            QTRY_VERIFY_WITH_TIMEOUT(rowsInSightHaveThumbnails(), PAGINOR_GUARD_MS);
        }
        const QMutexLocker lock(&mutex);
        // At least four files were decoded at all, so the bound below is tested on real decodes.
        QVERIFY(decodes.size() >= 4);
        for (auto it = decodes.cbegin(); it != decodes.cend(); ++it) {
            QVERIFY2(
                it.value() <= 2,
                qPrintable(
                    QStringLiteral("%1 decoded %2 times").arg(QFile::decodeName(it.key())).arg(it.value())));
        }
    }

    void sizeSliderAndSizeModes()
    {
        makePage();
        // nItemWH is a static member, so the cell size is shared by every page and every test. 194
        // is the normal starting size that the sight tests and the other tests use.
        QCOMPARE(PicItemDelegate::nItemWH, 194);
        page->picItemSlider->setValue(220);
        QCOMPARE(PicItemDelegate::nItemWH, 220);
        // In compact mode, setContentWH(10, 194) gives cells of 154. Back in normal mode,
        // setContentWH(20, 194) gives 194 again, so the tests after this one see the usual size.
        LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::CompactMode);
        page->setContentWH(10, 194);
        QCOMPARE(PicItemDelegate::nrectContentWH, 10);
        QCOMPARE(PicItemDelegate::nItemWH, 154);
        LGuiApplicationHelper::instance()->setSizeMode(LGuiApplicationHelper::NormalMode);
        page->setContentWH(20, 194);
        QCOMPARE(PicItemDelegate::nrectContentWH, 20);
        QCOMPARE(PicItemDelegate::nItemWH, 194);
    }

    void keys()
    {
        QVERIFY(fixture->writeImage(QStringLiteral("a.jpg"), Qt::red));
        makePage();
        refresh();
        // The responder counts each dialog and answers 0 without showing anything.
        int asked = 0;
        LDialog::setTestResponder([&asked](LDialog*) {
            ++asked;
            return 0;
        });
        // Without a selection the Delete key asks nothing.
        QTest::keyClick(page.get(), Qt::Key_Delete);
        QCOMPARE(asked, 0);
        page->fileListView->selectAll();
        QTest::keyClick(page.get(), Qt::Key_Delete);
        QCOMPARE(asked, 1);
        // The file is still there after the dialog answered 0.
        QVERIFY(QFileInfo::exists(fixture->path("a.jpg")));
        // Other keys stop at the page.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // The event starts out ignored. It reads as accepted afterwards only if the page took it,
        // so it would not travel on to a parent.
        key.ignore();
        QApplication::sendEvent(page.get(), &key);
        QVERIFY(key.isAccepted());
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("sizeMode");
        QTest::addColumn<int>("mode");
        // Themes 1 and 2 are named light and dark in the tags. Each is shot in both size modes and
        // both views, which makes eight rows before the empty one.
        for (int theme : {1, 2}) {
            for (int sizeMode : {0, 1}) {
                for (int mode : {0, 1}) {
                    QTest::addRow("%s-%s-%s", theme == 1 ? "light" : "dark", sizeMode ? "compact" : "normal",
                                  mode ? "detail" : "icons")
                        << theme << sizeMode << mode;
                }
            }
        }
        // A mode of -1 writes no files and builds the page in the icon view (qMax gives 0), which
        // shows the empty page.
        QTest::newRow("light-normal-empty") << 1 << 0 << -1;
    }
    void screenshots()
    {
        QFETCH(int, theme);
        QFETCH(int, sizeMode);
        QFETCH(int, mode);
        auto* helper = LGuiApplicationHelper::instance();
        helper->setThemeType(LGuiApplicationHelper::ColorType(theme));
        helper->setSizeMode(LGuiApplicationHelper::SizeMode(sizeMode));
        if (mode >= 0) {
            const QList<QColor> colours{Qt::red,        Qt::darkGreen, Qt::blue,
                                        Qt::darkYellow, Qt::cyan,      Qt::magenta};
            // Nine pictures that cycle through the six colours (i % 6), with numbered names of
            // equal length.
            for (int i = 0; i < 9; ++i) {
                QVERIFY(
                    fixture->writeImage(QStringLiteral("2026121512%1.jpg").arg(i, 4, 10, QLatin1Char('0')),
                                        colours.at(i % colours.size()), 120, 170));
            }
            // A .pdf that is not a PDF, and an OFD, which both show type icons.
            QVERIFY(fixture->writeBytes(QStringLiteral("20261215130000000.pdf"), "not a pdf"));
            QVERIFY(
                fixture->writeBytes(QStringLiteral("a very long name of a scanned document page.ofd"), "x"));
            // Names whose characters are two UTF-16 units, or a letter and its marks.
            QVERIFY(fixture->writeImage(QString::fromUtf8("😀文件名称扫描页😀.jpg"), Qt::darkCyan, 120, 170));
            QVERIFY(
                fixture->writeImage(QString::fromUtf8("𠀀𠀁𠀂𠀃𠀄𠀅𠀆𠀇.png"), Qt::darkMagenta, 120, 170));
            QVERIFY(fixture->writeImage(QStringLiteral("Re\u0301sume\u0301 e\u0301te\u0301 2026.jpg"),
                                        Qt::darkRed, 120, 170));
            // Named as a phone, a camera or another program's tools name them.
            QVERIFY(fixture->writeImage(QStringLiteral("IMG_0001.JPG"), Qt::darkBlue, 170, 120));
            QVERIFY(fixture->writeImage(QStringLiteral("scan.JPEG"), Qt::gray, 120, 170));
            QVERIFY(fixture->writeImage(QStringLiteral("a.Png"), Qt::darkGray, 120, 170));
            QVERIFY(fixture->writeBytes(QStringLiteral("notes.txt"), "not listed"));
        }
        makePage(qMax(mode, 0));
        // Content size 10 in compact mode and 20 in normal mode, the same pairs as in
        // sizeSliderAndSizeModes.
        page->setContentWH(sizeMode ? 10 : 20, page->picItemSlider->value());
        refresh();
        if (mode >= 0) {
            // The thumbnails of a screen come within moments; the picture shows whatever came.
            QTest::qWait(1500);
            // Row 1 is made current and selected in both views, so the shots show a selection.
            page->fileListView->setCurrentIndex(shownIndex(1));
            page->fileListView->selectionModel()->select(shownIndex(1), QItemSelectionModel::Select);
            page->fileTableView->selectRow(1);
        }
        QTest::qWait(100);
        const QString folder =
            QString::fromLocal8Bit(qgetenv("PAGINOR_BIN_DIR")) + QStringLiteral("/screenshots");
        QDir().mkpath(folder);
        // Each shot is named after its data tag, as in filelist-light-normal-icons.png.
        QVERIFY(page->grab().save(folder + QStringLiteral("/filelist-%1.png").arg(QTest::currentDataTag())));
        // The helper is application-wide, so the theme and size mode are set back to light and
        // normal for what runs after.
        helper->setThemeType(LGuiApplicationHelper::LightType);
        helper->setSizeMode(LGuiApplicationHelper::NormalMode);
    }
};

// The toolkit's application object gives the windows its style, palette and
// theme changes, as in the program.
int main(int argc, char** argv)
{
    // LApplication is built before any widget, so the page gets the toolkit's style, palette and
    // theme changes.
    LApplication app(argc, argv);
    // Lets pixmaps taken from icons come out at the screen's device pixel ratio.
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    TestFileListPage test;
    // Runs every private slot of the test object as a test, with init and cleanup around each.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filelistpage.moc"
