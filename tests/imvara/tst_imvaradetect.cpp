// Document detection and cutting of the image library, on drawn scenes whose
// true corners are known.

#include "scenes.h"

#include <opencv2/imgproc.hpp>

#include <QtTest>

#include <cmath>

using scenes::Corners;

// Registering Corners lets it pass through QTest data columns via addColumn and QFETCH.
Q_DECLARE_METATYPE(Corners)

namespace {

const cv::Size kDesk(1240, 1754); // A4 at 150 dpi
// The page fits on the desk at any angle the tests use. Turned by 40 degrees its bounding box is
// about 1172 x 1208, inside 1240 x 1754.
const cv::Size kPage(700, 990);
const cv::Scalar kDarkDesk(55, 60, 65);
const cv::Scalar kPaper(232, 236, 238);

// This selects how detectsOnePage builds its scene. It travels through the data column as an int
// and is cast back there.
enum Background
{
    DarkDesk,
    GreyFlatbed,
    WhiteLid,
    OffWhiteLid
};

double distance(const cv::Point2f& a, const cv::Point2f& b)
{
    return std::hypot(double(a.x - b.x), double(a.y - b.y));
}

// Reads exactly four points, so the caller must supply at least four.
Corners cornersOf(const MPoint* points)
{
    Corners out;
    for (int k = 0; k < 4; ++k)
        out[k] = cv::Point2f(float(points[k].x), float(points[k].y));
    return out;
}

// Takes the longer of the top and right edges. For an upright 700 x 990 page this is 990.
double longerSide(const Corners& c)
{
    return std::max(distance(c[0], c[1]), distance(c[1], c[2]));
}

// Every corner lies within 1.5 % of the page's longer side of its true place.
bool cornersMatch(const Corners& found, const Corners& truth, QString& why)
{
    // For the 700 x 990 page: 0.015 * 990 = 14.85 px per corner.
    const double tolerance = 0.015 * longerSide(truth);
    for (int k = 0; k < 4; ++k) {
        const double d = distance(found[k], truth[k]);
        if (d > tolerance) {
            why = QString("corner %1 at (%2, %3) is %4 px from (%5, %6), tolerance %7")
                      .arg(k)
                      .arg(found[k].x)
                      .arg(found[k].y)
                      .arg(d, 0, 'f', 1)
                      .arg(truth[k].x)
                      .arg(truth[k].y)
                      .arg(tolerance, 0, 'f', 1);
            return false;
        }
    }
    return true;
}

// Every desk scene gets the same noise spread, 3. The seed differs between tests so their scenes
// differ but still repeat exactly.
cv::Mat deskWithPage(const Corners& corners, const cv::Scalar& desk, const cv::Scalar& paper, uint64_t seed)
{
    cv::Mat scene(kDesk, CV_8UC3, desk);
    scenes::placePage(scene, scenes::textPage(kPage, paper), corners);
    scenes::addNoise(scene, 3.0, seed);
    return scene;
}

} // namespace

class TestImvaraDetect : public QObject
{
    Q_OBJECT

private slots:
    void detectsOnePage_data();
    void detectsOnePage();
    void blankPageHasNoDocument();
    void findsCardsInReadingOrder();
    void regionRestrictsTheSearch();
    void cutPutsThePageUpright();
    void cutOfTheWholeImageIsAnExactCopy();
};

void TestImvaraDetect::detectsOnePage_data()
{
    QTest::addColumn<Corners>("truth");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("background");

    const cv::Point2f centre(kDesk.width / 2.0f, kDesk.height / 2.0f);
    QTest::newRow("upright") << scenes::turned(kPage, centre, 0) << 0.0 << int(DarkDesk);
    QTest::newRow("turned 8") << scenes::turned(kPage, centre, 8) << 8.0 << int(DarkDesk);
    QTest::newRow("turned 30") << scenes::turned(kPage, centre, 30) << 30.0 << int(DarkDesk);
    QTest::newRow("turned -40") << scenes::turned(kPage, centre, -40) << -40.0 << int(DarkDesk);
    // A camera looking down at an angle: the far edge is shorter.
    const Corners keystone = {cv::Point2f(400, 300), cv::Point2f(860, 310), cv::Point2f(1010, 1450),
                              cv::Point2f(230, 1440)};
    // The expected angle follows the top edge's slope, 10 px down over 460 px across, which is
    // about 1.25 degrees.
    QTest::newRow("camera keystone") << keystone << double(std::atan2(10.0, 460.0) * 180.0 / CV_PI)
                                     << int(DarkDesk);
    QTest::newRow("white page on light grey flatbed")
        << scenes::turned(kPage, centre + cv::Point2f(-120, -200), 3) << 3.0 << int(GreyFlatbed);
    // As white as the lid: only the thin shadow along its edge shows the page.
    QTest::newRow("white page on white lid")
        << scenes::turned(kPage, centre + cv::Point2f(60, 100), -2) << -2.0 << int(WhiteLid);
    // Barely darker than the page, with no shadow: only the faint edge shows it.
    QTest::newRow("white page on off-white lid")
        << scenes::turned(kPage, centre + cv::Point2f(-40, 60), 1.5) << 1.5 << int(OffWhiteLid);
}

void TestImvaraDetect::detectsOnePage()
{
    QFETCH(Corners, truth);
    QFETCH(double, angle);
    QFETCH(int, background);

    cv::Mat scene;
    switch (Background(background)) {
    case DarkDesk:
        // Each background uses its own seed, so every row's scene is fixed from run to run.
        scene = deskWithPage(truth, kDarkDesk, kPaper, 11);
        break;
    case GreyFlatbed:
        scene = deskWithPage(truth, cv::Scalar::all(212), cv::Scalar::all(247), 7);
        break;
    case WhiteLid: {
        // The lid (246) and paper (248) differ by less than the noise. The outline drawn next, at
        // 205 along the true corners, is the only cue.
        scene = cv::Mat(kDesk, CV_8UC3, cv::Scalar::all(246));
        scenes::placePage(scene, scenes::textPage(kPage, cv::Scalar::all(248)), truth);
        std::vector<cv::Point> outline;
        for (const auto& c : truth)
            outline.emplace_back(int(std::lround(c.x)), int(std::lround(c.y)));
        // The outline is closed, 2 px wide and anti-aliased, through corners rounded to whole
        // pixels.
        cv::polylines(scene, outline, true, cv::Scalar::all(205), 2, cv::LINE_AA);
        scenes::addNoise(scene, 2.0, 19);
        break;
    }
    case OffWhiteLid:
        // Here the lid is 238 against paper at 250, with no outline at all.
        scene = cv::Mat(kDesk, CV_8UC3, cv::Scalar::all(238));
        scenes::placePage(scene, scenes::textPage(kPage, cv::Scalar::all(250)), truth);
        scenes::addNoise(scene, 2.0, 23);
        break;
    }
    scenes::Image image = scenes::toImage(scene);
    QVERIFY(image);

    // Starting at 99, outside the allowed range, makes the range check below fail if detection
    // reports success without writing an angle.
    float foundAngle = 99.0f;
    MPoint corners[4];
    // A default MRect is passed as the search region. The test expects the page to be found
    // wherever it lies on the desk.
    QVERIFY(mcvDetectRect(image.get(), foundAngle, corners, MRect()));
    QString why;
    QVERIFY2(cornersMatch(cornersOf(corners), truth, why), qPrintable(why));
    QVERIFY2(std::abs(foundAngle - angle) <= 1.0,
             qPrintable(QString("angle %1, expected %2").arg(foundAngle).arg(angle)));
    // Whatever the turn, the reported angle must fall in (-45, 45].
    QVERIFY(foundAngle > -45.0f && foundAngle <= 45.0f);

    // The multi-area search must see the same single page and report the same corners.
    const MRectRArray all = mcvDetectRectMulti(image.get(), MRect());
    QCOMPARE(all.m_nCount, 1);
    QVERIFY2(cornersMatch(cornersOf(all.m_rectR[0].m_pt), truth, why), qPrintable(why));
}

void TestImvaraDetect::blankPageHasNoDocument()
{
    cv::Mat blank(kDesk, CV_8UC3, cv::Scalar(236, 238, 240));
    // A slight fall-off of the light towards one side, as flatbeds show.
    for (int y = 0; y < blank.rows; ++y)
        blank.row(y) -= cv::Scalar::all(6.0 * y / blank.rows);
    scenes::addNoise(blank, 2.5, 3);
    scenes::Image image = scenes::toImage(blank);

    float angle = 7.0f;
    // The outputs are preset so the test can check that a failed detection leaves them untouched.
    MPoint corners[4] = {MPoint(1, 2), MPoint(3, 4), MPoint(5, 6), MPoint(7, 8)};
    QVERIFY(!mcvDetectRect(image.get(), angle, corners, MRect()));
    QCOMPARE(angle, 7.0f);
    QCOMPARE(corners[0].x, 1);
    QCOMPARE(mcvDetectRectMulti(image.get(), MRect()).m_nCount, 0);
}

void TestImvaraDetect::findsCardsInReadingOrder()
{
    cv::Mat scene(kDesk, CV_8UC3, cv::Scalar(70, 70, 70));
    // Landscape cards, 430 x 270, on a mid-grey desk.
    const cv::Size card(430, 270);
    // The right-hand card of the first row lies a little higher than the left
    // one, and the card of the second row further left than both.
    const Corners left = scenes::turned(card, {330, 330}, 4);
    const Corners right = scenes::turned(card, {880, 300}, -6);
    const Corners below = scenes::turned(card, {300, 900}, 12);
    scenes::placePage(scene, scenes::textPage(card, cv::Scalar(240, 230, 220)), left);
    scenes::placePage(scene, scenes::textPage(card, cv::Scalar(210, 235, 240)), right);
    scenes::placePage(scene, scenes::textPage(card, cv::Scalar(235, 235, 235)), below);
    scenes::addNoise(scene, 3.0, 5);
    scenes::Image image = scenes::toImage(scene);

    // Reading order groups cards into rows and sorts each row left to right. The right card is
    // expected second even though its centre is higher (300 against 330). The card below is
    // expected third even though it lies furthest left.
    const MRectRArray found = mcvDetectRectMulti(image.get(), MRect());
    QCOMPARE(found.m_nCount, 3);
    const Corners expected[3] = {left, right, below};
    for (int i = 0; i < 3; ++i) {
        QString why;
        QVERIFY2(cornersMatch(cornersOf(found.m_rectR[i].m_pt), expected[i], why),
                 qPrintable(QString("area %1: %2").arg(i).arg(why)));
    }
    // Each card's own turn must be reported within one degree.
    QVERIFY(std::abs(found.m_rectR[0].m_fAngle - 4.0f) <= 1.0f);
    QVERIFY(std::abs(found.m_rectR[1].m_fAngle + 6.0f) <= 1.0f);
    QVERIFY(std::abs(found.m_rectR[2].m_fAngle - 12.0f) <= 1.0f);
}

void TestImvaraDetect::regionRestrictsTheSearch()
{
    cv::Mat scene(kDesk, CV_8UC3, kDarkDesk);
    const cv::Size small(480, 680);
    const Corners first = scenes::turned(small, {330, 500}, 5);
    const Corners second = scenes::turned(small, {900, 1200}, -7);
    scenes::placePage(scene, scenes::textPage(small, kPaper), first);
    scenes::placePage(scene, scenes::textPage(small, kPaper), second);
    scenes::addNoise(scene, 3.0, 9);
    scenes::Image image = scenes::toImage(scene);

    // The first page's right side reaches only about x 599 (330 + 240 cos 5 + 340 sin 5), so it
    // stays left of x 620. Only the second page lies in this region.
    const MRect lowerRight(620, 800, kDesk.width, kDesk.height);
    const MRectRArray found = mcvDetectRectMulti(image.get(), lowerRight);
    QCOMPARE(found.m_nCount, 1);
    QString why;
    QVERIFY2(cornersMatch(cornersOf(found.m_rectR[0].m_pt), second, why), qPrintable(why));

    float angle = 0;
    MPoint corners[4];
    // The single-area call must respect the same region and report the second page's -7 degree
    // turn.
    QVERIFY(mcvDetectRect(image.get(), angle, corners, lowerRight));
    QVERIFY2(cornersMatch(cornersOf(corners), second, why), qPrintable(why));
    QVERIFY(std::abs(angle + 7.0f) <= 1.0f);

    // A region that encloses nothing is not the whole image.
    QVERIFY(!mcvDetectRect(image.get(), angle, corners, MRect(500, 500, 400, 900)));
    // The multi-area call must also find nothing in a region of this kind.
    QCOMPARE(mcvDetectRectMulti(image.get(), MRect(500, 500, 500, 900)).m_nCount, 0);
}

void TestImvaraDetect::cutPutsThePageUpright()
{
    const cv::Point2f centre(kDesk.width / 2.0f, kDesk.height / 2.0f);
    const Corners truth = scenes::turned(kPage, centre, 30);
    scenes::Image image = scenes::toImage(deskWithPage(truth, kDarkDesk, kPaper, 13));

    MRectR area;
    // Detection writes straight into the MRectR's angle and corner fields, and that record is then
    // passed to the cut.
    QVERIFY(mcvDetectRect(image.get(), area.m_fAngle, area.m_pt, MRect()));
    // The cut is a new image owned by scenes::Image, which frees it with mcvReleaseImage1.
    scenes::Image cut(mcvCutR(image.get(), area));
    QVERIFY(cut);
    QCOMPARE(cut->channel, 3);
    // The cut must match the drawn page size within 1.5 %: 700 plus or minus 10.5 and 990 plus or
    // minus 14.85.
    QVERIFY2(std::abs(cut->width - kPage.width) <= 0.015 * kPage.width,
             qPrintable(QString::number(cut->width)));
    QVERIFY2(std::abs(cut->height - kPage.height) <= 0.015 * kPage.height,
             qPrintable(QString::number(cut->height)));

    // Scale the page's marker and disc to the cut's size and look at their centres.
    cv::Mat pixels = scenes::view(cut.get());
    cv::Mat grey;
    cv::cvtColor(pixels, grey, cv::COLOR_BGR2GRAY);
    const double sx = double(cut->width) / kPage.width;
    const double sy = double(cut->height) / kPage.height;
    // Samples the central half of a page rectangle scaled to the cut. At scale 1, the marker (43,
    // 43, 87, 87) becomes (64, 64, 43, 43), away from the shape's edges.
    auto meanAt = [&](const cv::Rect& r) {
        const cv::Rect inner(int((r.x + r.width / 4) * sx), int((r.y + r.height / 4) * sy),
                             int(r.width / 2 * sx), int(r.height / 2 * sy));
        return cv::mean(grey(inner))[0];
    };
    // Together with the size checks, a dark marker at the top left and a grey disc (drawn at 110)
    // at the bottom right show the page came out upright, not turned by 90 or 180 degrees.
    QVERIFY2(meanAt(scenes::topLeftMarker(kPage)) < 40, "the black marker is not at the top left");
    const double disc = meanAt(scenes::bottomRightDisc(kPage));
    QVERIFY2(disc > 80 && disc < 140, "the grey disc is not at the bottom right");
    // The corners opposite the marker are paper, not desk.
    const cv::Rect topRight(int(cut->width * 0.85), int(cut->height * 0.02), int(cut->width * 0.1),
                            int(cut->height * 0.05));
    // A patch 85 to 95 % across and 2 to 7 % down must be paper-bright, so no wedge of the dark
    // desk is left in the cut.
    QVERIFY(cv::mean(grey(topRight))[0] > 200);
}

void TestImvaraDetect::cutOfTheWholeImageIsAnExactCopy()
{
    // An odd size with strong noise, so any resampling or shift would change pixel values.
    cv::Mat scene = scenes::textPage({301, 207}, cv::Scalar(200, 210, 220));
    scenes::addNoise(scene, 8.0, 1);
    scenes::Image image = scenes::toImage(scene);
    MRectR whole;
    // The corners sit on the outer pixel edges, (cols, rows) rather than (cols - 1, rows - 1), the
    // same convention placePage uses.
    whole.m_pt[0] = MPoint(0, 0);
    whole.m_pt[1] = MPoint(scene.cols, 0);
    whole.m_pt[2] = MPoint(scene.cols, scene.rows);
    whole.m_pt[3] = MPoint(0, scene.rows);
    scenes::Image cut(mcvCutR(image.get(), whole));
    QVERIFY(cut);
    QCOMPARE(cut->width, scene.cols);
    QCOMPARE(cut->height, scene.rows);
    QCOMPARE(cv::norm(scenes::view(cut.get()), scene, cv::NORM_INF), 0.0);

    // An upright part is cut exactly as well.
    MRectR part;
    // Edges at x 20 and 220 and y 10 and 160 give a 200 x 150 part, compared with the same
    // rectangle of the source.
    part.m_pt[0] = MPoint(20, 10);
    part.m_pt[1] = MPoint(220, 10);
    part.m_pt[2] = MPoint(220, 160);
    part.m_pt[3] = MPoint(20, 160);
    scenes::Image piece(mcvCutR(image.get(), part));
    QVERIFY(piece);
    QCOMPARE(cv::norm(scenes::view(piece.get()), scene(cv::Rect(20, 10, 200, 150)), cv::NORM_INF), 0.0);
}

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestImvaraDetect)
#include "tst_imvaradetect.moc"
