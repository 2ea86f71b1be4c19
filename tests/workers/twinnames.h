#pragma once

// A merge given one of two files whose names look the same (one not UTF-8, the other the UTF-8 of what
// a lossy decoding shows it as) combines that file and names its document after it, byte for byte;
// once the file is gone, the other is not combined in its place. Shared by the merge suites.

#include "documentfixtures.h"
#include "rawentries.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

namespace TwinNames {

inline void addRows()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<DocumentFixtures::Twin>("chosen");
    for (const char* suffix : {"jpg", "png", "bmp"}) {
        QTest::addRow("%s scan\\xff", suffix) << QByteArray(suffix) << DocumentFixtures::Twin::NotUtf8;
        QTest::addRow("%s scan\\ufffd", suffix) << QByteArray(suffix) << DocumentFixtures::Twin::Replacement;
    }
}

// Merges the chosen file of the row in folder with a Worker; over is its success signal, document the
// suffix it writes and pageColours the reader of such a document.
template <typename Worker, typename Over>
void checkMerge(const QString& folderPath, Over over, const QByteArray& document,
                QList<QColor> (*pageColours)(const QString&))
{
    using namespace DocumentFixtures;
    using paginortest::rawEntries;
    QFETCH(QByteArray, suffix);
    QFETCH(Twin, chosen);
    const Twin other = chosen == Twin::NotUtf8 ? Twin::Replacement : Twin::NotUtf8;
    const QByteArray folder = QFile::encodeName(folderPath);
    const QByteArray mine = folder + '/' + twinName("scan", chosen, suffix);
    const QByteArray twin = folder + '/' + twinName("scan", other, suffix);
    const QString staged = folderPath + QStringLiteral("/staged.") + QString::fromLatin1(suffix);
    // The chosen file is red, the one whose name looks the same blue.
    QVERIFY(writeAs(mine, staged, solid(40, 30, Qt::red)));
    QVERIFY(writeAs(twin, staged, solid(30, 40, Qt::blue)));
    const QList<QByteArray> inputs = rawEntries(folder);

    auto merge = [&]() {
        Worker worker(nullptr);
        worker.setFileList({mine});
        QSignalSpy ended(&worker, over);
        QSignalSpy refused(&worker, &Worker::signalHaveErrorPic);
        worker.startMerge();
        return ended.count() == 1 && refused.isEmpty();
    };
    QVERIFY(merge());
    const QByteArray written = twinName("scan", chosen, document);
    QList<QByteArray> expected = inputs;
    expected << written;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(rawEntries(folder), expected);
    const QString merged = folderPath + QStringLiteral("/merged.") + QString::fromLatin1(document);
    QVERIFY(moveRaw(folder + '/' + written, QFile::encodeName(merged)));
    const QList<QColor> pages = pageColours(merged);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(near(pages.first(), Qt::red, 12), qPrintable(pages.first().name()));

    QVERIFY(QFile::remove(merged));
    QCOMPARE(::unlink(mine.constData()), 0);
    QVERIFY(!merge());
    QCOMPARE(rawEntries(folder), QList<QByteArray>{twin.mid(folder.size() + 1)});
    QCOMPARE(::unlink(twin.constData()), 0);
}

} // namespace TwinNames
