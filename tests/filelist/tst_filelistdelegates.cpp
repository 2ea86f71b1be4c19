// The two delegates of the file list, rendered into images: where the card,
// the picture, the check and the zebra rows fall, that a removed file paints
// nothing, that the painter comes back as it was handed over, and that a name
// cut short keeps a mark its font draws in every shipped language.

#include "filelistfixture.h"
#include "testwait.h"

#include "helper/globalhelper.h"
#include "listview/listviewitemdata.h"
#include "listview/picitemdelegate.h"
#include "listview/tableitemdelegate.h"

#include <lapplication.h>
#include <lguiapplicationhelper.h>
#include <llistview.h>

#include <QPainter>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {
QPixmap solidPixmap(const QColor& colour)
{
    // Every pixel gets the one colour, so a test can read back any point of the painted picture
    // box and compare it with exactly the colour its row was given.
    QPixmap pixmap(200, 200);
    pixmap.fill(colour);
    return pixmap;
}

// The painter's state as far as a delegate may change it.
struct PainterState
{
    // Takes a copy of every painter setting a delegate may touch at the moment of construction;
    // comparing a later snapshot with it shows whether paint() left any of them changed.
    explicit PainterState(const QPainter& p)
        : pen(p.pen()), brush(p.brush()), opacity(p.opacity()), transform(p.transform()), font(p.font()),
          hints(p.renderHints())
    {
    }
    bool operator==(const PainterState& o) const
    {
        // Opacity is a qreal and is compared with qFuzzyCompare to absorb rounding; every other
        // member has to match exactly.
        return pen == o.pen && brush == o.brush && qFuzzyCompare(opacity, o.opacity) &&
               transform == o.transform && font == o.font && hints == o.hints;
    }
    QPen pen;
    QBrush brush;
    qreal opacity;
    QTransform transform;
    QFont font;
    QPainter::RenderHints hints;
};

// Counts pixels whose alpha is above zero; on an image first filled with transparent, a result of
// zero means the delegate drew nothing at all.
int paintedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}
} // namespace

class TestFileListDelegates : public QObject
{
    Q_OBJECT

private:
    // Fixture, model and proxy are rebuilt by init() for each test function, so no rows or files
    // carry over from one test to the next.
    std::unique_ptr<FileListFixture> fixture;
    std::unique_ptr<QStandardItemModel> model;
    // Views are always given the proxy, never the model, so delegates receive proxy indexes and
    // sorting can reorder the rows under them.
    std::unique_ptr<QSortFilterProxyModel> proxy;

    // Writes a real image file before building the row; if the write fails, QVERIFY records the
    // failure and returns before anything is appended.
    void addRow(const QString& name, const QColor& colour)
    {
        QVERIFY(fixture->writeImage(name, colour));
        PicListItemData data;
        data.picPath = fixture->path(name);
        data.picName = name;
        QList<QStandardItem*> row;
        auto* first = new QStandardItem(QIcon(solidPixmap(colour)), name);
        // The first item carries the file's path and name as PicListItemData under Qt::UserRole +
        // 1, next to an icon of the same colour.
        first->setData(QVariant::fromValue(data), Qt::UserRole + 1);
        // Four items match the model's four columns: name, a date string, a type and a size.
        row << first << new QStandardItem(QStringLiteral("2026-12-15 12:00:00")) << new QStandardItem("JPEG")
            << new QStandardItem(QStringLiteral("1.00KB"));
        model->appendRow(row);
    }

    // Paints one card into a transparent square of nItemWH on a side by calling the view's
    // delegate directly, with no shown window; the option takes palette and font from the view.
    QImage paintCard(LListView& view, const QModelIndex& index, QStyle::State state)
    {
        QImage image(PicItemDelegate::nItemWH, PicItemDelegate::nItemWH, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = QRect(0, 0, PicItemDelegate::nItemWH, PicItemDelegate::nItemWH);
        option.state = state;
        option.widget = &view;
        view.itemDelegate()->paint(&painter, option, index);
        // The painter is ended so that all drawing is finished before the image is returned.
        painter.end();
        return image;
    }

private slots:
    // nItemWH and nrectContentWH are static and cardGeometry rewrites them, so each test function
    // starts again from 194 and 20.
    void init()
    {
        fixture = std::make_unique<FileListFixture>();
        model = std::make_unique<QStandardItemModel>(0, 4);
        proxy = std::make_unique<QSortFilterProxyModel>();
        proxy->setSourceModel(model.get());
        PicItemDelegate::nItemWH = 194;
        PicItemDelegate::nrectContentWH = 20;
    }
    // The proxy is released before the model it points at, and the fixture last.
    void cleanup()
    {
        proxy.reset();
        model.reset();
        fixture.reset();
    }

    // Geometry follows the cell: the card starts 10 in and is item − inset − 1 wide (194 − 20 − 1
    // = 173), and the check box's right edge sits 5 inside the cell (169 + 20 = 189 = 194 − 5). In
    // the "second cell" row every value moves by the cell's (194, 194) offset, for example 10 +
    // 194 = 204 and 144 + 194 = 338.
    void cardGeometry_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("inset");
        QTest::addColumn<QRect>("cell");
        QTest::addColumn<QRectF>("card");
        QTest::addColumn<QRect>("picture");
        QTest::addColumn<int>("nameLimit");
        QTest::addColumn<int>("nameTop");
        QTest::addColumn<QRect>("check");
        QTest::newRow("normal") << 194 << 20 << QRect(0, 0, 194, 194) << QRectF(10, 10, 173, 173)
                                << QRect(52, 35, 90, 90) << 150 << 144 << QRect(169, 5, 20, 20);
        QTest::newRow("compact") << 154 << 10 << QRect(0, 0, 154, 154) << QRectF(10, 10, 143, 143)
                                 << QRect(41, 28, 71, 71) << 119 << 114 << QRect(129, 5, 20, 20);
        QTest::newRow("second cell") << 194 << 20 << QRect(194, 194, 194, 194) << QRectF(204, 204, 173, 173)
                                     << QRect(246, 229, 90, 90) << 150 << 338 << QRect(363, 199, 20, 20);
        QTest::newRow("largest") << 260 << 20 << QRect(0, 0, 260, 260) << QRectF(10, 10, 239, 239)
                                 << QRect(69, 46, 121, 121) << 201 << 194 << QRect(235, 5, 20, 20);
    }
    // Sets the statics from the row, computes the geometry for the given cell and compares each
    // part; nameTop is cut to int before comparing.
    void cardGeometry()
    {
        QFETCH(int, item);
        QFETCH(int, inset);
        QFETCH(QRect, cell);
        QFETCH(QRectF, card);
        QFETCH(QRect, picture);
        QFETCH(int, nameLimit);
        QFETCH(int, nameTop);
        QFETCH(QRect, check);
        PicItemDelegate::nItemWH = item;
        PicItemDelegate::nrectContentWH = inset;
        const auto geometry = PicItemDelegate::cardGeometry(cell);
        QCOMPARE(geometry.card, card);
        QCOMPARE(geometry.picture, picture);
        QCOMPARE(geometry.nameLimit, nameLimit);
        QCOMPARE(int(geometry.nameTop), nameTop);
        QCOMPARE(geometry.check, check);
        // The size hint is read with an empty option and an invalid index and still has to equal
        // item × item.
        QCOMPARE(PicItemDelegate(nullptr).sizeHint(QStyleOptionViewItem(), QModelIndex()), QSize(item, item));
    }

    // The sample points follow the "normal" geometry: (5,5) lies before the card at 10, (188,188)
    // lies past its end at 183, (20,100) is inside the card but left of the picture at 52, and
    // (97,80) falls inside the picture box 52–142 × 35–125.
    void cardPaintsWhereItsGeometrySays()
    {
        addRow(QStringLiteral("a.jpg"), Qt::red);
        LListView view;
        view.setModel(proxy.get());
        view.setItemDelegate(new PicItemDelegate(&view));
        const QModelIndex index = proxy->index(0, 0);
        const QImage plain = paintCard(view, index, QStyle::State_Enabled);
        // Outside the card nothing; inside, the card's fill; in the picture box, the row's picture.
        QCOMPARE(qAlpha(plain.pixel(5, 5)), 0);
        // (11,11) is within the card's rectangle, so it can only stay empty if the corner is
        // rounded.
        QCOMPARE(qAlpha(plain.pixel(188, 188)), 0);
        QVERIFY(qAlpha(plain.pixel(20, 100)) > 0);
        QCOMPARE(plain.pixelColor(97, 80), QColor(Qt::red));
        // The rounded corner of the card stays empty.
        QCOMPARE(qAlpha(plain.pixel(11, 11)), 0);

        // The loop covers exactly the check rectangle (169,5,20,20), 400 pixels in all; more than
        // 20 of them must change once the item is selected.
        const QImage selected = paintCard(view, index, QStyle::State_Enabled | QStyle::State_Selected);
        // The check mark sits in its box at the top right, on top of the card.
        int changed = 0;
        for (int y = 5; y < 25; ++y) {
            for (int x = 169; x < 189; ++x) {
                changed += selected.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
            }
        }
        QVERIFY(changed > 20);
        // The same card point changes under selection and under hover, so the card's fill depends
        // on the state.
        QVERIFY(selected.pixel(20, 100) != plain.pixel(20, 100));
        const QImage hovered = paintCard(view, index, QStyle::State_Enabled | QStyle::State_MouseOver);
        QVERIFY(hovered.pixel(20, 100) != plain.pixel(20, 100));
    }

    // Sorting the name column in descending order puts b.jpg (blue) at proxy row 0, which is
    // source row 1; each card must still show the picture of its own source row.
    void thePictureIsTheSourceRowsWhateverTheSort()
    {
        addRow(QStringLiteral("a.jpg"), Qt::red);
        addRow(QStringLiteral("b.jpg"), Qt::blue);
        proxy->sort(0, Qt::DescendingOrder);
        LListView view;
        view.setModel(proxy.get());
        view.setItemDelegate(new PicItemDelegate(&view));
        QCOMPARE(paintCard(view, proxy->index(0, 0), QStyle::State_Enabled).pixelColor(97, 80),
                 QColor(Qt::blue));
        QCOMPARE(paintCard(view, proxy->index(1, 0), QStyle::State_Enabled).pixelColor(97, 80),
                 QColor(Qt::red));
    }

    // The file is deleted after its row exists; the card then paints no pixel even while selected,
    // and an invalid index paints nothing either.
    void aRemovedFilePaintsNothing()
    {
        addRow(QStringLiteral("a.jpg"), Qt::red);
        LListView view;
        view.setModel(proxy.get());
        view.setItemDelegate(new PicItemDelegate(&view));
        QVERIFY(QFile::remove(fixture->path("a.jpg")));
        QCOMPARE(paintedPixels(
                     paintCard(view, proxy->index(0, 0), QStyle::State_Enabled | QStyle::State_Selected)),
                 0);
        QCOMPARE(paintedPixels(paintCard(view, QModelIndex(), QStyle::State_Enabled)), 0);
    }

    // Two card cases plus four table columns, each with and without selection, make ten rows.
    void painterComesBackAsItWas_data()
    {
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("selected");
        QTest::newRow("card") << false << 0 << false;
        QTest::newRow("selected card") << false << 0 << true;
        for (int column = 0; column < 4; ++column) {
            QTest::addRow("table column %d", column) << true << column << false;
            QTest::addRow("selected table column %d", column) << true << column << true;
        }
    }
    // Both views are built but only one is used; the painter is first put into an unusual state
    // (green 3‑pixel pen, yellow brush, opacity 0.7, a (3,4) shift, 23‑pixel font, no
    // antialiasing) so that any reset or leftover change inside paint() shows up.
    void painterComesBackAsItWas()
    {
        QFETCH(bool, table);
        QFETCH(int, column);
        QFETCH(bool, selected);
        addRow(QStringLiteral("a.jpg"), Qt::red);
        LListView list;
        QTableView tableView;
        // The static_cast gives both branches of the conditional the common type
        // QAbstractItemView*.
        QAbstractItemView* view = table ? static_cast<QAbstractItemView*>(&tableView) : &list;
        view->setModel(proxy.get());
        if (table) {
            view->setItemDelegate(new TableItemDelegate(view));
        } else {
            view->setItemDelegate(new PicItemDelegate(view));
        }
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::green, 3));
        painter.setBrush(Qt::yellow);
        painter.setOpacity(0.7);
        painter.translate(3, 4);
        QFont font = painter.font();
        font.setPixelSize(23);
        painter.setFont(font);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const PainterState before(painter);
        QStyleOptionViewItem option;
        option.initFrom(view);
        // A table cell is 200 × 36; the card's 194 matches the nItemWH set in init().
        option.rect = table ? QRect(0, 0, 200, 36) : QRect(0, 0, 194, 194);
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        option.showDecorationSelected = true;
        option.widget = view;
        view->itemDelegate()->paint(&painter, option, proxy->index(0, column));
        QVERIFY(PainterState(painter) == before);
        painter.end();
        // The final check makes sure the delegate actually drew something, so an unchanged painter
        // cannot come from a paint() that did nothing.
        QVERIFY(paintedPixels(image) > 0);
    }

    void tableRowsZebraHighlightAndRoundedEnds()
    {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            addRow(QLatin1String(name), Qt::red);
        }
        QTableView view;
        view.setModel(proxy.get());
        view.setItemDelegate(new TableItemDelegate(&view));
        // Each call paints one cell of a given proxy row and column into a fresh transparent 200 ×
        // 36 image with whole‑row selection display switched on.
        auto render = [&](int row, int column, QStyle::State state) {
            QImage image(200, 36, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.rect = QRect(0, 0, 200, 36);
            option.state = state;
            option.showDecorationSelected = true;
            option.widget = &view;
            view.itemDelegate()->paint(&painter, option, proxy->index(row, column));
            return image;
        };
        // Rows 1, 3, 5 … carry the zebra fill in the cell's free middle; row 0 none.
        QCOMPARE(qAlpha(render(0, 1, QStyle::State_Enabled).pixel(150, 2)), 0);
        // Only the odd row gets alpha at (150,2); rows 0 and 2 stay transparent there.
        QVERIFY(qAlpha(render(1, 1, QStyle::State_Enabled).pixel(150, 2)) > 0);
        QCOMPARE(qAlpha(render(2, 1, QStyle::State_Enabled).pixel(150, 2)), 0);
        // A selected cell has the highlight, with a rounded left end on column 0 and a square one elsewhere.
        const QColor highlight = view.palette().color(QPalette::Highlight);
        const QImage first = render(0, 0, QStyle::State_Enabled | QStyle::State_Selected);
        QCOMPARE(first.pixelColor(150, 2), highlight);
        // On column 0 the left middle (5,18) and the top edge at (10,0) stay transparent, which a
        // rounded left end explains, while the far top‑right (199,0) is highlight, so the right
        // end is square.
        QCOMPARE(qAlpha(first.pixel(5, 18)), 0);
        QCOMPARE(qAlpha(first.pixel(10, 0)), 0);
        QCOMPARE(first.pixelColor(199, 0), highlight);
        const QImage middle = render(0, 1, QStyle::State_Enabled | QStyle::State_Selected);
        QCOMPARE(middle.pixelColor(0, 0), highlight);
        // The last column (3) is square on its left, since (0,0) is highlight, and rounded on its
        // right: (189,0) and (195,18) stay empty.
        const QImage last = render(0, 3, QStyle::State_Enabled | QStyle::State_Selected);
        QCOMPARE(last.pixelColor(0, 0), highlight);
        QCOMPARE(qAlpha(last.pixel(189, 0)), 0);
        QCOMPARE(qAlpha(last.pixel(195, 18)), 0);
        // The icon of column 0 is the row's picture, in its slot.
        QCOMPARE(render(0, 0, QStyle::State_Enabled).pixelColor(33, 18), QColor(Qt::red));
    }

    // Unlike the offscreen renders, this paints through a real shown table and grabs the viewport,
    // so the view's own background and alternate‑row painting are part of the picture.
    void shownTableRowsHaveRoundedEnds()
    {
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            addRow(QLatin1String(name), Qt::red);
        }
        // The detail view as the page sets it up: rows selected whole, zebra rows.
        QTableView view;
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setShowGrid(false);
        view.setAlternatingRowColors(true);
        view.setModel(proxy.get());
        view.setItemDelegate(new TableItemDelegate(&view));
        view.resize(600, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectRow(0);
        const QImage shot = view.viewport()->grab().toImage();
        // The expected background is whatever the viewport's palette gives for its background
        // role, not a fixed colour.
        const QColor background = view.viewport()->palette().color(view.viewport()->backgroundRole());
        const QColor highlight = view.palette().color(QPalette::Highlight);
        for (int row : {0, 1}) {
            const QRect first = view.visualRect(proxy->index(row, 0));
            const QRect last = view.visualRect(proxy->index(row, 3));
            // Outside the rounded ends the view's own background shows, not a square bar.
            QCOMPARE(shot.pixelColor(first.left() + 2, first.center().y()), background);
            QCOMPARE(shot.pixelColor(first.left() + 11, first.top()), background);
            QCOMPARE(shot.pixelColor(last.right() - 2, last.center().y()), background);
            QCOMPARE(shot.pixelColor(last.right() - 11, last.top()), background);
            // Only the selected row is also checked for highlight just inside the inner corners of
            // its first and last cells.
            if (row == 0) {
                QCOMPARE(shot.pixelColor(first.right() - 2, first.top() + 2), highlight);
                QCOMPARE(shot.pixelColor(last.left() + 2, last.top() + 2), highlight);
            }
        }
    }

    // The font the desktop gives the program depends on the language: for
    // Chinese its first face is one without an ellipsis or any Latin letter.
    // A name too long for its cell must still show that it was cut, with a
    // mark drawn in ink, and keep both of its ends.
    void elidedNameShowsAVisibleMark_data()
    {
        // Each row names a locale that the helper program is started under.
        QTest::addColumn<QString>("language");
        for (const char* language : {"en_US", "bo_CN", "ug_CN", "zh_CN", "zh_HK", "zh_TW"}) {
            QTest::newRow(language) << QString::fromLatin1(language);
        }
    }
    // The helper program is run as a separate process so the locale variables shape the font it
    // picks; it gets the name and a width of 200, and has to finish within PAGINOR_GUARD_MS.
    void elidedNameShowsAVisibleMark()
    {
        QFETCH(QString, language);
        const QString name = QStringLiteral("20261216133222440.jpg");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), language);
        environment.insert(QStringLiteral("LANG"), language + QStringLiteral(".UTF-8"));
        environment.insert(QStringLiteral("LC_ALL"), language + QStringLiteral(".UTF-8"));
        QProcess painter;
        painter.setProcessEnvironment(environment);
        painter.start(qEnvironmentVariable("PAGINOR_BIN_DIR") + QStringLiteral("/detailviewname"),
                      {name, QStringLiteral("200")});
        QVERIFY(painter.waitForFinished(PAGINOR_GUARD_MS));
        const QString report = QString::fromUtf8(painter.readAllStandardOutput());
        QVERIFY2(painter.exitStatus() == QProcess::NormalExit && painter.exitCode() == 0,
                 painter.readAllStandardError().constData());
        // Each report line is split at the first ": " into key and value; a line without one is
        // stored whole as the key with an empty value.
        QMap<QString, QString> lines;
        for (const QString& line : report.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const int colon = line.indexOf(QStringLiteral(": "));
            lines.insert(line.left(colon), colon < 0 ? QString() : line.mid(colon + 2));
        }
        const QString shown = lines.value(QStringLiteral("shown"));
        QVERIFY2(shown != name && !shown.isEmpty(), qPrintable(report));
        // The mark is U+2026 when the shown text contains it, otherwise three dots; it must stand
        // after at least one character and before at least one more.
        const QString mark = shown.contains(QChar(0x2026)) ? QString(QChar(0x2026)) : QStringLiteral("...");
        const int cut = shown.indexOf(mark);
        QVERIFY2(cut > 0 && cut + mark.size() < shown.size(), qPrintable(report));
        // The text before the mark must be the start of the name and the text after it the end, so
        // both ends survive the cut.
        QVERIFY2(name.startsWith(shown.left(cut)) && name.endsWith(shown.mid(cut + mark.size())),
                 qPrintable(report));
        // A "blank" entry must be present and empty.
        QVERIFY2(lines.contains(QStringLiteral("blank")) && lines.value(QStringLiteral("blank")).isEmpty(),
                 qPrintable(report));
    }

    // The icon view keeps five characters of a long name at each end. A
    // character outside the Basic Multilingual Plane is two UTF-16 units, and
    // a letter may carry combining marks: cut inside one, the label would
    // show a character the name does not have.
    void iconNameIsCutBetweenWholeCharacters_data()
    {
        // "digits" shows the rule: the first five characters "20261", then "...", then the last
        // five "0.jpg".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << QStringLiteral("20261216133222440.jpg") << QStringLiteral("20261...0.jpg");
        QTest::newRow("emoji at both ends")
            << QString::fromUtf8("😀文件名称😀.jpg") << QString::fromUtf8("😀文件名称...😀.jpg");
        QTest::newRow("extension B") << QString::fromUtf8("𠀀𠀁𠀂𠀃𠀄𠀅𠀆.jpg")
                                     << QString::fromUtf8("𠀀𠀁𠀂𠀃𠀄...𠀆.jpg");
        QTest::newRow("combining marks") << QStringLiteral("Re\u0301sume\u0301 2026 e\u0301te\u0301.jpg")
                                         << QStringLiteral("Re\u0301sum...e\u0301.jpg");
        QTest::newRow("emoji and marks") << QStringLiteral("a\u0308😀b\u0323\u0307cdefgh😀i\u0301.png")
                                         << QStringLiteral("a\u0308😀b\u0323\u0307cd...i\u0301.png");
    }
    // Argument 1 has to produce the shortened form and 100000 the whole name; the test says
    // nothing else about what the number means.
    void iconNameIsCutBetweenWholeCharacters()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(GlobalHelper::setShowString(name, 1), shown);
        // A name that fits is shown whole.
        QCOMPARE(GlobalHelper::setShowString(name, 100000), name);
    }

    // Each of the four resource paths gets its own data row.
    void everyResourcePathResolves_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {":/img/dialogWarnIcon.svg", ":/img/title/scanSetPath.svg",
                                 ":/img/title/scanSetPath_dark.svg", ":/img/logo/logo-16.svg"}) {
            QTest::newRow(path) << QString::fromLatin1(path);
        }
    }
    // The file has to exist in the resources and also render to a non‑null 24 × 24 pixmap through
    // QIcon.
    void everyResourcePathResolves()
    {
        QFETCH(QString, path);
        QVERIFY(QFile::exists(path));
        QVERIFY(!QIcon(path).pixmap(24, 24).isNull());
    }
};

// The toolkit's application object gives the windows its style, palette and
// theme changes, as in the program.
int main(int argc, char** argv)
{
    // The application object is created before the test object and before qExec, so every widget
    // made during the tests has one.
    LApplication app(argc, argv);
    app.setAttribute(Qt::AA_UseHighDpiPixmaps);
    TestFileListDelegates test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filelistdelegates.moc"
