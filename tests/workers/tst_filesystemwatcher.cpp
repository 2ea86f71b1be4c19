// The scan-folder watcher on a real folder: every change is made on disk and
// reaches the watcher through the kernel's notices.

#include "helper/filesystemwatcher.h"
#include "testwait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Writes content over whatever the file held before. A failed open is recorded as a test failure,
// but QVERIFY returns only from this helper, so the calling test goes on.
void touch(const QString& path, const QByteArray& content = QByteArray("x"))
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Turns the arguments of the index-th emission into strings, so that a whole emission can be
// compared with one list. A rename, for example, gives {folder, "a.jpg", "c.jpg"}.
QStringList argumentsOf(const QSignalSpy& spy, int index)
{
    QStringList values;
    for (const QVariant& v : spy.at(index)) {
        values << v.toString();
    }
    return values;
}
} // namespace

class TestFileSystemWatcher : public QObject
{
    Q_OBJECT

private:
    // Replaced in init and deleted in cleanup, so each test starts from a fresh folder holding
    // a.jpg, b.png and the folder sub.
    QTemporaryDir* folder = nullptr;
    QSignalSpy* created = nullptr;
    QSignalSpy* deleted = nullptr;
    QSignalSpy* renamed = nullptr;
    QSignalSpy* written = nullptr;

    QString path(const QString& name) const { return folder->path() + QLatin1Char('/') + name; }
    // Counts only the signals for entries that came, went or changed their name. Writes are left
    // out and checked on their own.
    int total() const { return created->count() + deleted->count() + renamed->count(); }
    // Lets every notice of the changes made so far arrive.
    void settle()
    {
        // qWait keeps the event loop running for 300 ms, so notices that come late still reach the
        // spies and show in total(). processEvents then delivers whatever was posted at the very
        // end.
        QTest::qWait(300);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        folder = new QTemporaryDir();
        QVERIFY(folder->isValid());
        touch(path("a.jpg"));
        touch(path("b.png"));
        QDir(folder->path()).mkdir("sub");

        // The watcher is one instance shared by every test. The spies are connected before the
        // watch is set, so no signal is missed. removeAllWatchPaths drops whatever an earlier test
        // left watched.
        FileSystemWatcher* watcher = FileSystemWatcher::getInstance();
        created = new QSignalSpy(watcher, &FileSystemWatcher::signalFileCreated);
        deleted = new QSignalSpy(watcher, &FileSystemWatcher::signalFileDeleted);
        renamed = new QSignalSpy(watcher, &FileSystemWatcher::signalFileNameChanged);
        written = new QSignalSpy(watcher, &FileSystemWatcher::signalFileWritten);
        FileSystemWatcher::removeAllWatchPaths();
        FileSystemWatcher::addWatchPath(folder->path());
    }

    void cleanup()
    {
        // Drops the watch before the temporary folder is removed, so the removal is not watched;
        // the spies go before the folder.
        FileSystemWatcher::removeAllWatchPaths();
        delete created;
        delete deleted;
        delete renamed;
        delete written;
        delete folder;
    }

    void renameReportsBothBareNames()
    {
        QVERIFY(QFile::rename(path("a.jpg"), path("c.jpg")));
        // Waits until the rename arrives. settle() then gives any further signal time to come, so
        // that total() being 1 shows the rename came as one signal and not as a deletion plus a
        // creation.
        QTRY_COMPARE_WITH_TIMEOUT(renamed->count(), 1, PAGINOR_GUARD_MS);
        settle();
        // The folder comes first, then the old and the new name, both bare rather than full paths.
        QCOMPARE(argumentsOf(*renamed, 0), (QStringList{folder->path(), "a.jpg", "c.jpg"}));
        QCOMPARE(total(), 1);
    }

    void twoFilesCreatedAtOnce()
    {
        touch(path("new1.jpg"));
        touch(path("new2.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(created->count(), 2, PAGINOR_GUARD_MS);
        settle();
        // The two creations may arrive in either order, so the names are sorted before they are
        // compared.
        QStringList names{created->at(0).at(1).toString(), created->at(1).at(1).toString()};
        names.sort();
        QCOMPARE(names, (QStringList{"new1.jpg", "new2.jpg"}));
        QCOMPARE(created->at(0).at(0).toString(), folder->path());
        QCOMPARE(total(), 2);
    }

    void deletionsAreReported()
    {
        QVERIFY(QFile::remove(path("b.png")));
        QTRY_COMPARE_WITH_TIMEOUT(deleted->count(), 1, PAGINOR_GUARD_MS);
        settle();
        QCOMPARE(argumentsOf(*deleted, 0), (QStringList{folder->path(), "b.png"}));
        QCOMPARE(total(), 1);
    }

    void twoDeletedAndOneAddedIsOneRename()
    {
        // Made with the event loop held, so the kernel's notices arrive as one change.
        QVERIFY(QFile::remove(path("a.jpg")));
        QVERIFY(QFile::remove(path("b.png")));
        touch(path("z.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(renamed->count(), 1, PAGINOR_GUARD_MS);
        settle();
        const QStringList args = argumentsOf(*renamed, 0);
        QCOMPARE(args.at(0), folder->path());
        // Either removed name may stand as the old one; the other removal is not reported on its
        // own, as total() being 1 shows.
        QVERIFY2(args.at(1) == "a.jpg" || args.at(1) == "b.png", qPrintable(args.at(1)));
        QCOMPARE(args.at(2), QStringLiteral("z.jpg"));
        QCOMPARE(total(), 1);
    }

    void oneDeletedAndTwoAddedIsOneRename()
    {
        // A rename plus a new file gives one rename from a.jpg. Either new name may be the one
        // reported, and the other is not reported separately.
        QVERIFY(QFile::rename(path("a.jpg"), path("y.jpg")));
        touch(path("x.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(renamed->count(), 1, PAGINOR_GUARD_MS);
        settle();
        const QStringList args = argumentsOf(*renamed, 0);
        QCOMPARE(args.at(1), QStringLiteral("a.jpg"));
        QVERIFY2(args.at(2) == "x.jpg" || args.at(2) == "y.jpg", qPrintable(args.at(2)));
        QCOMPARE(total(), 1);
    }

    void hiddenEntriesAreNeverReported()
    {
        // Each hidden change is given time to arrive on its own before the next one is made, so
        // none of them can merge with a visible change.
        touch(path(".hidden.jpg"));
        QVERIFY(QFile::rename(path(".hidden.jpg"), path(".other.jpg")));
        settle();
        QVERIFY(QFile::remove(path(".other.jpg")));
        settle();
        QCOMPARE(total(), 0);
        // A visible name made afterwards is compared against a snapshot without the hidden ones.
        touch(path("seen.jpg"));
        QTRY_COMPARE_WITH_TIMEOUT(created->count(), 1, PAGINOR_GUARD_MS);
        QCOMPARE(created->at(0).at(1).toString(), QStringLiteral("seen.jpg"));
    }

    void contentRewriteReportsNothing()
    {
        // A longer content for a.jpg and a new file inside sub change no name in the watched
        // folder itself.
        touch(path("a.jpg"), QByteArray(4096, 'y'));
        touch(path("sub/inner.jpg"));
        settle();
        // Whether or not the folder was notified, the names did not change.
        FileSystemWatcher::getInstance()->directoryUpdated(folder->path());
        // Calling directoryUpdated directly makes the watcher list the folder again; the names
        // equal its snapshot, so no signal comes.
        QCOMPARE(total(), 0);
    }

    void writesAreReportedOnceTheyStop()
    {
        // Kept open between its two parts, as by a copy or a download.
        QFile file(path("a.jpg"));
        // Append keeps the "x" from init, so after 100 more bytes the file holds 101.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(file.write(QByteArray(100, 'y')) == 100 && file.flush());
        QTRY_COMPARE_WITH_TIMEOUT(written->count(), 1, PAGINOR_GUARD_MS);
        QCOMPARE(argumentsOf(*written, 0), (QStringList{folder->path(), "a.jpg"}));
        // Reported once the writes stopped: the file is then as it was left.
        QCOMPARE(QFileInfo(path("a.jpg")).size(), qint64(101));
        // The second part arrives while the file is still open; closing it ends the writes. At
        // least one more report is expected, and the last one must name the same file.
        QVERIFY(file.write(QByteArray(4000, 'z')) == 4000 && file.flush());
        file.close();
        QTRY_VERIFY_WITH_TIMEOUT(written->count() >= 2, PAGINOR_GUARD_MS);
        QCOMPARE(argumentsOf(*written, written->count() - 1), (QStringList{folder->path(), "a.jpg"}));
        // Writes name no entry that came, went or changed its name, and hidden files are written too.
        touch(path(".part.jpg"));
        // Waits until the newest write report names the hidden file; hidden names, skipped for
        // creation, deletion and renaming, are still reported as writes.
        QTRY_VERIFY_WITH_TIMEOUT(argumentsOf(*written, written->count() - 1).value(1) == ".part.jpg",
                                 PAGINOR_GUARD_MS);
        QCOMPARE(renamed->count() + deleted->count(), 0);
    }

    void writesInASubFolderOrAFolderNoLongerWatchedAreNotReported()
    {
        // Each unreported file is written before one that is: had it been
        // reported, it would have come first.
        touch(path("sub/inner.jpg"));
        touch(path("b.png"), "rewritten");
        QTRY_VERIFY_WITH_TIMEOUT(written->count() > 0, PAGINOR_GUARD_MS);
        // The first write reported is b.png, so the earlier write to sub/inner.jpg produced none.
        QCOMPARE(argumentsOf(*written, 0), (QStringList{folder->path(), "b.png"}));

        QTemporaryDir other;
        // The watch moves to other. a.jpg in the old folder is written before seen.jpg, so report
        // 1 naming seen.jpg shows the old folder's write went unreported.
        FileSystemWatcher::removeAllWatchPaths();
        FileSystemWatcher::addWatchPath(other.path());
        touch(path("a.jpg"), "old folder");
        touch(other.path() + "/seen.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(written->count() > 1, PAGINOR_GUARD_MS);
        QCOMPARE(argumentsOf(*written, 1), (QStringList{other.path(), "seen.jpg"}));
    }

    void folderWithoutSnapshotReportsEveryEntry()
    {
        QTemporaryDir other;
        touch(other.path() + "/one.jpg");
        QDir(other.path()).mkdir("two");
        FileSystemWatcher::getInstance()->directoryUpdated(other.path());
        // The folder was never watched, so with no snapshot to compare against, each of its two
        // entries is reported as created.
        QCOMPARE(created->count(), 2);
        // Folders come first in a listing.
        QCOMPARE(created->at(0).at(1).toString(), QStringLiteral("two"));
        QCOMPARE(created->at(1).at(1).toString(), QStringLiteral("one.jpg"));
    }

    void movedWatchForgetsTheOldFolder()
    {
        QTemporaryDir other;
        FileSystemWatcher::removeAllWatchPaths();
        // After the move, only the file made in the new folder may be reported.
        FileSystemWatcher::addWatchPath(other.path());
        touch(path("old-folder.jpg"));
        touch(other.path() + "/new-folder.jpg");
        QTRY_COMPARE_WITH_TIMEOUT(created->count(), 1, PAGINOR_GUARD_MS);
        settle();
        QCOMPARE(argumentsOf(*created, 0), (QStringList{other.path(), "new-folder.jpg"}));
        QCOMPARE(total(), 1);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFileSystemWatcher)
#include "tst_filesystemwatcher.moc"
