// The Files tab as a user meets it on a real X server, on a feeder batch the
// program scanned itself: combining scans into a PDF and into an OFD with the
// progress window, read back with the real readers; renaming, exporting and
// deleting through the context menu, the rename bar and the dialogs.

#include "e2efixture.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "windows/zvr/filelistform_zvr.h"
#include "windows/zvr/filerenamebar.h"
#include "windows/zvr/mainwindow_zvr.h"
#include "windows/zvr/mergecoordinator.h"
#include "windows/zvr/progressbarwindow_zvr.h"
#include "windows/zvr/scanform_zvr.h"

#include <lbuttonboxbutton.h>
#include <llineedit.h>
#include <llistview.h>
#include <ltoolbutton.h>
#include <ofdreader.h>
#include <poppler-qt5.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace e2e;

namespace {
// Keeps the names whose text after the last dot equals the suffix exactly, in their given order;
// "scan.JPG" is not kept for "jpg", and a name with no dot never matches.
QStringList withSuffix(const QStringList& names, const QString& suffix)
{
    QStringList found;
    for (const QString& name : names) {
        if (QFileInfo(name).suffix() == suffix) {
            found << name;
        }
    }
    return found;
}
} // namespace

// The slots run in declaration order and each builds on the state the one before left: ten scans,
// then a PDF and an OFD made from them, then two scans renamed to receipt1.jpg and receipt2.jpg,
// which the export and delete slots use.
class TestE2EFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scanABatch();
    void detailView();
    void combine_data();
    void combine();
    void renameTwo();
    void exportOne();
    void deleteOne();

private:
    FileListForm_ZVR* files() const { return m_window->fileListWindow; }
    // Clicks the rows of these files in the icon view, the first plainly and
    // the others with Ctrl held, as a user selects them.
    void select(const QStringList& names);
    // Linear search of column 0 by file name; returns the first matching row, or an invalid index
    // when no row has that name.
    QModelIndex indexOf(const QString& name) const;
    // Names in model row order; the callers compare this list with scanFiles(), so both must come
    // back in the same order.
    QStringList shownNames() const;

    MainWindow_ZVR* m_window = nullptr;
    std::unique_ptr<DialogWatch> m_dialogs;
    QTemporaryDir m_out;
};

void TestE2EFiles::initTestCase()
{
    prepareProcess();
    m_dialogs = std::make_unique<DialogWatch>();
    QVERIFY(showWindow(m_window));
}

// The window must accept the close here, since no scan or merge is left running by the last slot,
// before it is deleted.
void TestE2EFiles::cleanupTestCase()
{
    if (m_window) {
        QVERIFY(m_window->close());
        delete m_window;
    }
    QTest::qWait(300);
}

QModelIndex TestE2EFiles::indexOf(const QString& name) const
{
    QAbstractItemModel* model = files()->fileListView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(FileListForm_ZVR::NameRole).toString() == name) {
            return index;
        }
    }
    return {};
}

QStringList TestE2EFiles::shownNames() const
{
    QStringList names;
    QAbstractItemModel* model = files()->fileListView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row, 0).data(FileListForm_ZVR::NameRole).toString();
    }
    return names;
}

void TestE2EFiles::select(const QStringList& names)
{
    // A listing still being read rebuilds the rows, and the selection with them.
    QTRY_VERIFY_WITH_TIMEOUT(!files()->isLoading() && shownNames() == scanFiles(), PAGINOR_GUARD_MS);
    LListView* view = files()->fileListView;
    // The plain first click replaces any earlier selection, and Ctrl adds each later row; the row
    // is scrolled into view first so that its visual rectangle lies inside the viewport being
    // clicked.
    for (int i = 0; i < names.size(); ++i) {
        const QModelIndex index = indexOf(names.at(i));
        QVERIFY2(index.isValid(), qPrintable(names.at(i)));
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          view->visualRect(index).center());
    }
    // The comparison is ordered, so the selected paths must come back in the order the rows were
    // clicked.
    QStringList selected;
    for (const QString& path : files()->getListSelectedFile()) {
        selected << QFileInfo(path).fileName();
    }
    QCOMPARE(selected, names);
}

void TestE2EFiles::scanABatch()
{
    openDevice(m_window, kScanner, 1);
    chooseScannerOptions(m_window, 75, "Automatic Document Feeder");
    click(m_window->scanWindow->scan_ScannerBtn);
    // The tip button counts the pages of the batch; "10" means the feeder batch delivered ten, and
    // the scan button only comes back once the batch is over.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->tipButton->text(), QString("10"), paginortest::guardMs(120000));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->scanWindow->scan_ScannerBtn->isEnabled(), paginortest::guardMs(60000));
    QCOMPARE(scanFiles().size(), 10);

    click(m_window->fileTabBtn);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->currentPage(), int(MainWindow_ZVR::FilePage), PAGINOR_GUARD_MS);
    // The list is filled after the tab shows, so its ten rows are waited for before the names are
    // compared.
    QTRY_COMPARE_WITH_TIMEOUT(files()->picViewModel->rowCount(), 10, PAGINOR_GUARD_MS);
    QCOMPARE(shownNames(), scanFiles());
}

// The same files in the detail view; a long name is cut in its middle.
void TestE2EFiles::detailView()
{
    click(m_window->listLayoutButton);
    QTRY_VERIFY_WITH_TIMEOUT(files()->fileTableView->isVisible(), PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(files()->fileTableView->model()->rowCount(), scanFiles().size(),
                              PAGINOR_GUARD_MS);
    allModes(m_window, "05-detail-view");
    click(m_window->iconLayoutButton);
    QTRY_VERIFY_WITH_TIMEOUT(files()->fileListView->isVisible(), PAGINOR_GUARD_MS);
}

void TestE2EFiles::combine_data()
{
    // The PDF row merges four scans and the OFD row three, so the page count read back tells the
    // two merges apart.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("pages");
    QTest::newRow("PDF") << "combinePDFAction"
                         << "pdf" << 4;
    QTest::newRow("OFD") << "combineOFDAction"
                         << "ofd" << 3;
}

void TestE2EFiles::combine()
{
    QFETCH(QString, action);
    QFETCH(QString, suffix);
    QFETCH(int, pages);
    const QStringList scans = withSuffix(scanFiles(), "jpg");
    // Skips the first scan: with ten scans the PDF takes the 2nd to 5th and the OFD the 2nd to
    // 4th, leaving all scans in place for renameTwo.
    const QStringList chosen = scans.mid(1, pages);
    select(chosen);
    QVERIFY(
        chooseFromContextMenu(files()->fileListView, indexOf(chosen.first()), action, "06-menu-" + suffix));

    // The progress window shows while the merge runs.
    auto progress = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<ProgressBarWindow_ZVR*>(top) && top->isVisible()) {
                return true;
            }
        }
        return false;
    };
    // A short merge can finish before the progress window is ever caught visible, so a finished
    // file also ends the wait, and the screenshot is only taken when the window was seen.
    QTRY_VERIFY_WITH_TIMEOUT(progress() || !withSuffix(scanFiles(), suffix).isEmpty(), PAGINOR_GUARD_MS);
    if (progress()) {
        shootScreen("06-progress-" + suffix);
    }
    // Only one merged file of this suffix is ever made per row; the PDF from the first row does
    // not count for the OFD row.
    QTRY_COMPARE_WITH_TIMEOUT(withSuffix(scanFiles(), suffix).size(), 1, paginortest::guardMs(60000));
    // The file can exist before the merge has ended, so both merges must be idle before the file
    // is read and the progress window is expected to go.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->mergeCoordinator()->isPDFMergeRunning() &&
                                 !m_window->mergeCoordinator()->isOFDMergeRunning(),
                             paginortest::guardMs(60000));
    QTRY_VERIFY_WITH_TIMEOUT(!progress(), PAGINOR_GUARD_MS);
    const QString made = scanFolder() + "/" + withSuffix(scanFiles(), suffix).first();
    if (suffix == "pdf") {
        // The document is owned by the caller and is null when the file cannot be read, which the
        // check below catches.
        std::unique_ptr<Poppler::Document> document(Poppler::Document::load(made));
        QVERIFY(document);
        QCOMPARE(document->numPages(), pages);
    } else {
        QVector<QImage> images;
        // The reader yields one image per page, so the image count is the page count.
        QVERIFY(ofd::Reader().readFile(made, images));
        QCOMPARE(images.size(), pages);
    }
    // The scans themselves stay.
    QCOMPARE(withSuffix(scanFiles(), "jpg"), scans);
    QTRY_VERIFY_WITH_TIMEOUT(indexOf(QFileInfo(made).fileName()).isValid(), PAGINOR_GUARD_MS);
    shoot(m_window, "06-combined-" + suffix);
}

void TestE2EFiles::renameTwo()
{
    const QStringList scans = withSuffix(scanFiles(), "jpg");
    select({scans.at(0), scans.at(1)});
    QVERIFY(
        chooseFromContextMenu(files()->fileListView, indexOf(scans.at(0)), "renameAction", "07-menu-rename"));
    // The rename bar opens to 56 pixels high and closes to 0, which is how the test tells it is
    // shown.
    QTRY_COMPARE_WITH_TIMEOUT(files()->renameWidget->height(), 56, PAGINOR_GUARD_MS);
    files()->fileNameText->setFocus(Qt::MouseFocusReason);
    // The field may hold a suggested name, so it is cleared before the new base name is typed.
    files()->fileNameText->clear();
    QTest::keyClicks(files()->fileNameText, "receipt");
    QTRY_VERIFY_WITH_TIMEOUT(files()->renameBtn->isEnabled(), PAGINOR_GUARD_MS);
    allModes(m_window, "07-rename-bar");
    click(files()->renameBtn);
    QTRY_COMPARE_WITH_TIMEOUT(files()->renameWidget->height(), 0, PAGINOR_GUARD_MS);
    // Both selected scans take the typed name with a number appended from 1.
    QTRY_VERIFY_WITH_TIMEOUT(scanFiles().contains("receipt1.jpg") && scanFiles().contains("receipt2.jpg"),
                             PAGINOR_GUARD_MS);
    QVERIFY(!scanFiles().contains(scans.at(0)) && !scanFiles().contains(scans.at(1)));
    // Renaming moves files; the count of scans stays the same.
    QCOMPARE(withSuffix(scanFiles(), "jpg").size(), scans.size());
    QTRY_VERIFY_WITH_TIMEOUT(indexOf("receipt1.jpg").isValid() && indexOf("receipt2.jpg").isValid(),
                             PAGINOR_GUARD_MS);
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(), scanFiles(), PAGINOR_GUARD_MS);
    shoot(m_window, "07-renamed");
}

void TestE2EFiles::exportOne()
{
    select({"receipt1.jpg"});
    // The answer is queued before the menu action because the folder dialog opens inside that
    // action.
    m_dialogs->answerNext("08-export-folder", m_out.path());
    QVERIFY(chooseFromContextMenu(files()->fileListView, indexOf("receipt1.jpg"), "exportAction",
                                  "08-menu-export"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_out.filePath("receipt1.jpg")), PAGINOR_GUARD_MS);
    QVERIFY(!m_dialogs->pending());
    // Equal sizes show that the whole file was copied, not just started.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_out.filePath("receipt1.jpg")).size(),
                              QFileInfo(scanFolder() + "/receipt1.jpg").size(), PAGINOR_GUARD_MS);
    // Exporting copies; the scan stays in the scan folder.
    QVERIFY(scanFiles().contains("receipt1.jpg"));
}

void TestE2EFiles::deleteOne()
{
    const QStringList before = scanFiles();
    select({"receipt2.jpg"});
    // Queued first, as the confirmation opens inside the chosen action.
    m_dialogs->answerNext("09-delete-confirm", "Delete");
    QVERIFY(chooseFromContextMenu(files()->fileListView, indexOf("receipt2.jpg"), "deleteAction",
                                  "09-menu-delete"));
    QTRY_VERIFY_WITH_TIMEOUT(!scanFiles().contains("receipt2.jpg"), PAGINOR_GUARD_MS);
    QVERIFY(!m_dialogs->pending());
    QCOMPARE(m_dialogs->seen.last(), QString("|Are you sure you want to delete the file(s) permanently?"));
    QTRY_VERIFY_WITH_TIMEOUT(!indexOf("receipt2.jpg").isValid(), PAGINOR_GUARD_MS);
    QCOMPARE(scanFiles().size(), before.size() - 1);
    // Cancel keeps the file.
    select({"receipt1.jpg"});
    m_dialogs->answerNext("09-delete-cancel", "Cancel");
    // The Delete key asks for the same confirmation as the menu.
    QTest::keyClick(files()->fileListView, Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(!m_dialogs->pending(), PAGINOR_GUARD_MS);
    // A wrongly accepted delete would remove the file a moment later, so the check waits briefly
    // instead of passing at once.
    QTest::qWait(100);
    QVERIFY(scanFiles().contains("receipt1.jpg"));
    shoot(m_window, "09-after-delete");
}

int main(int argc, char** argv)
{
    TestE2EFiles suite;
    return run(argc, argv, &suite);
}

#include "tst_e2e_files.moc"
