// The image library's enhancement, binarisation and colour steps, measured on
// drawn pages: paper, text, stamps and specks whose places are known.

#include "scenes.h"

#include <opencv2/imgproc.hpp>

#include <QtTest>

namespace {

// Page size used by every test in this file.
const cv::Size kSize(900, 1200);

// A page under uneven light: the paper falls from 215 to 170 across it, with
// black text, grain and isolated dust specks.
struct ShadedPage
{
    cv::Mat pixels;
    cv::Mat text;  // mask of the text
    cv::Mat paper; // mask of paper well away from text and specks
    // Top-left pixel of each 2 x 2 dust speck.
    std::vector<cv::Point> specks;
};

ShadedPage shadedPage()
{
    ShadedPage page;
    page.pixels.create(kSize, CV_8UC3);
    for (int y = 0; y < kSize.height; ++y) {
        for (int x = 0; x < kSize.width; ++x) {
            // The light falls linearly along x + y, from 215 at the top left to 215 - 45 * 2098 /
            // 2100, about 170, at the bottom right. The blue channel is scaled by 0.97 and red by
            // 1.02 for a slight warm tint. At 215 that gives roughly (209, 215, 219).
            const double light = 215.0 - 45.0 * (x + y) / double(kSize.width + kSize.height);
            page.pixels.at<cv::Vec3b>(y, x) =
                cv::Vec3b(cv::saturate_cast<uchar>(light * 0.97), cv::saturate_cast<uchar>(light),
                          cv::saturate_cast<uchar>(light * 1.02));
        }
    }
    page.text = cv::Mat::zeros(kSize, CV_8U);
    // Sixteen rows of five 110 x 18 words. Rows run from y 80 to 980 and columns from x 80 to 640,
    // so all text ends by y 998.
    for (int y = 80; y < kSize.height - 200; y += 60) {
        for (int x = 80; x < kSize.width - 120; x += 140) {
            const cv::Rect word(x, y, 110, 18);
            cv::rectangle(page.text, word, cv::Scalar(255), cv::FILLED);
        }
    }
    // The text is set before the noise, so the grain covers text as well as paper.
    page.pixels.setTo(cv::Scalar(40, 38, 42), page.text);
    scenes::addNoise(page.pixels, 4.0, 21);

    // Dilating by 15 x 15 and inverting leaves only paper at least 8 px from any text.
    cv::dilate(page.text, page.paper, cv::getStructuringElement(cv::MORPH_RECT, {15, 15}));
    cv::bitwise_not(page.paper, page.paper);
    // Dust in the bottom band, far from the text.
    for (int k = 0; k < 40; ++k) {
        // Forty specks along x 60 to 840 at y 1100, 1125 or 1150, well below the last text row.
        // They are drawn after the noise, so they stay a crisp 30.
        const cv::Point p(60 + k * 20, kSize.height - 100 + (k % 3) * 25);
        page.specks.push_back(p);
        cv::rectangle(page.pixels, cv::Rect(p, cv::Size(2, 2)), cv::Scalar::all(30), cv::FILLED);
        // A 14 x 14 box around each speck is also removed from the paper mask, so leftover specks
        // cannot lower the paper mean.
        cv::rectangle(page.paper, cv::Rect(p - cv::Point(6, 6), cv::Size(14, 14)), cv::Scalar(0), cv::FILLED);
    }
    return page;
}

double greyMean(const cv::Mat& image, const cv::Mat& mask)
{
    // A single-channel image is used as it is; only a 3-channel image is converted to grey.
    cv::Mat grey = image;
    if (image.channels() == 3)
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey, mask)[0];
}

bool onlyBlackAndWhite(const cv::Mat& image)
{
    // Counts only pixels exactly 0 or 255, so any grey value makes the sum fall short. This works
    // on single-channel images only.
    const int black = cv::countNonZero(image == 0);
    const int white = cv::countNonZero(image == 255);
    return black + white == int(image.total());
}

// A page with a red seal ring over black text and a blue ink line.
struct SealedPage
{
    cv::Mat pixels;
    cv::Mat seal; // red pixels of the seal, away from the text
    cv::Mat text; // black text, also where the seal lies over it
    cv::Mat blue; // blue ink
    cv::Mat paper;
};

SealedPage sealedPage()
{
    SealedPage page;
    page.pixels = cv::Mat(kSize, CV_8UC3, cv::Scalar(222, 228, 232));
    page.text = cv::Mat::zeros(kSize, CV_8U);
    // Eight bars, 600 x 16, from y 300 to 650.
    for (int y = 300; y < 700; y += 50)
        cv::rectangle(page.text, cv::Rect(150, y, 600, 16), cv::Scalar(255), cv::FILLED);
    page.pixels.setTo(cv::Scalar(30, 30, 30), page.text);

    cv::Mat ring = cv::Mat::zeros(kSize, CV_8U);
    // A ring of radius 160 and thickness 22 around a filled centre of radius 40, placed inside the
    // text block so it crosses several bars.
    cv::circle(ring, {450, 500}, 160, cv::Scalar(255), 22);
    cv::circle(ring, {450, 500}, 40, cv::Scalar(255), cv::FILLED);
    cv::Mat sealOverPaper;
    // The red is painted only where there is no text, so text stays black under the seal.
    cv::bitwise_and(ring, ~page.text, sealOverPaper);
    page.pixels.setTo(cv::Scalar(45, 40, 205), sealOverPaper);
    // Eroding by 7 x 7 keeps only seal pixels well inside the red, away from where it meets paper
    // or text.
    cv::erode(sealOverPaper, page.seal, cv::getStructuringElement(cv::MORPH_RECT, {7, 7}));

    page.blue = cv::Mat::zeros(kSize, CV_8U);
    cv::rectangle(page.blue, cv::Rect(150, 900, 600, 14), cv::Scalar(255), cv::FILLED);
    // Blue ink in BGR, a line below the text block.
    page.pixels.setTo(cv::Scalar(170, 60, 30), page.blue);

    cv::Mat ink = page.text | ring | page.blue;
    // Paper is whatever lies at least 8 px from any text, ring or blue ink.
    cv::dilate(ink, page.paper, cv::getStructuringElement(cv::MORPH_RECT, {15, 15}));
    cv::bitwise_not(page.paper, page.paper);
    // Shrink the text mask off its edges, which mix with the seal.
    cv::erode(page.text, page.text, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
    // Noise comes after all masks are taken, so the masks mark the drawn shapes, not noisy pixels.
    scenes::addNoise(page.pixels, 3.0, 17);
    return page;
}

} // namespace

class TestImvaraEnhance : public QObject
{
    Q_OBJECT

private slots:
    void documentChainWhitensPaperAndKeepsText();
    void adaptiveThresholdGivesCleanBlackAndWhite();
    void redDropOutRemovesTheStampAndKeepsText();
    void enhancementKeepsTheRedSeal();
    void fillBorderLeavesNoDarkCorners();
    void colourBalanceNeutralisesTheTint();
    void halftoneDensityFollowsBrightness_data();
    void halftoneDensityFollowsBrightness();
    void inverseAndGreyStyle();
    void nullAndForeignImagesAreRefused();
    void imagesFromArrays();
};

void TestImvaraEnhance::documentChainWhitensPaperAndKeepsText()
{
    const ShadedPage page = shadedPage();
    // Checks the paper starts below 200, so the whitening measured later comes from the chain and
    // not from the scene.
    QVERIFY(greyMean(page.pixels, page.paper) < 200);
    scenes::Image image = scenes::toImage(page.pixels);

    // Each step works in place on the same image and reports success; the later steps see the
    // output of the earlier ones.
    QVERIFY(mcvBrightBalance(image.get(), 0));
    QVERIFY(mcvRemoveNoise(image.get(), 5, 3));
    QVERIFY(mcvNoise(image.get(), 0));
    QVERIFY(mcvBackGroundSmooth(image.get(), false));

    const cv::Mat result = scenes::view(image.get());
    QCOMPARE(result.channels(), 3);
    const double paper = greyMean(result, page.paper);
    const double text = greyMean(result, page.text);
    // Paper must come out near white while text stays dark.
    QVERIFY2(paper >= 248, qPrintable(QString("paper mean %1").arg(paper)));
    QVERIFY2(text <= 80, qPrintable(QString("text mean %1").arg(text)));
    // Both ends of the shading come out alike.
    cv::Mat grey;
    cv::cvtColor(result, grey, cv::COLOR_BGR2GRAY);
    const cv::Rect light(20, 20, 40, 40);
    const cv::Rect dark(kSize.width - 60, kSize.height - 60, 40, 40);
    // Patches at the brightest and darkest ends of the original shading must end within 5 levels
    // of each other.
    QVERIFY(std::abs(cv::mean(grey(light))[0] - cv::mean(grey(dark))[0]) < 5);
    for (const cv::Point& p : page.specks)
        QVERIFY2(grey.at<uchar>(p) > 200, qPrintable(QString("speck at %1, %2 left").arg(p.x).arg(p.y)));
}

void TestImvaraEnhance::adaptiveThresholdGivesCleanBlackAndWhite()
{
    const ShadedPage page = shadedPage();
    scenes::Image image = scenes::toImage(page.pixels);
    // The threshold returns a new single-channel image and leaves the source as it was.
    scenes::Image bw(mcvAdaptiveThreshold(image.get()));
    QVERIFY(bw);
    QCOMPARE(bw->channel, 1);
    const cv::Mat result = scenes::view(bw.get());
    QVERIFY(onlyBlackAndWhite(result));
    // At least 97 % of text pixels black and 99.5 % of paper pixels white.
    const double textBlack = 1.0 - cv::mean(result, page.text)[0] / 255.0;
    const double paperWhite = cv::mean(result, page.paper)[0] / 255.0;
    QVERIFY2(textBlack >= 0.97, qPrintable(QString::number(textBlack)));
    QVERIFY2(paperWhite >= 0.995, qPrintable(QString::number(paperWhite)));
}

void TestImvaraEnhance::redDropOutRemovesTheStampAndKeepsText()
{
    const SealedPage page = sealedPage();
    scenes::Image image = scenes::toImage(page.pixels);
    // The call returns nothing, so only the pixels show its effect.
    mcvColorDropout(image.get(), 240, 60);
    const cv::Mat result = scenes::view(image.get());

    int reddish = 0;
    double sealLevel = 0;
    for (int y = 0; y < kSize.height; ++y) {
        for (int x = 0; x < kSize.width; ++x) {
            const cv::Vec3b p = result.at<cv::Vec3b>(y, x);
            // A pixel counts as reddish when red exceeds both other channels by 40 or more. The
            // drawn seal (45, 40, 205) gives 160; black text (30, 30, 30) gives 0.
            reddish += int(p[2]) - std::max(p[0], p[1]) >= 40;
            if (page.seal.at<uchar>(y, x))
                sealLevel += std::min({p[0], p[1], p[2]});
        }
    }
    QCOMPARE(reddish, 0);
    sealLevel /= cv::countNonZero(page.seal);
    QVERIFY2(sealLevel >= 235, qPrintable(QString::number(sealLevel)));
    QVERIFY2(greyMean(result, page.text) <= 60, qPrintable(QString::number(greyMean(result, page.text))));
}

void TestImvaraEnhance::enhancementKeepsTheRedSeal()
{
    const SealedPage page = sealedPage();
    scenes::Image image = scenes::toImage(page.pixels);
    QVERIFY(mcvEnhancement3In1(image.get(), 1, true));
    const cv::Mat result = scenes::view(image.get());

    const cv::Scalar seal = cv::mean(result, page.seal);
    // With red kept, the seal must stay strongly red: red at least 180 and the others at most 90.
    QVERIFY2(seal[2] >= 180 && seal[1] <= 90 && seal[0] <= 90,
             qPrintable(QString("seal %1 %2 %3").arg(seal[0]).arg(seal[1]).arg(seal[2])));
    QVERIFY(greyMean(result, page.paper) >= 248);
    QVERIFY(greyMean(result, page.text) <= 60);
    // Other colours turn grey: the blue line is neutral.
    const cv::Scalar blue = cv::mean(result, page.blue);
    // Blue and red must end within 4 levels of each other, so the blue line has lost its colour.
    QVERIFY2(std::abs(blue[0] - blue[2]) < 4, qPrintable(QString("blue %1 %2").arg(blue[0]).arg(blue[2])));

    // Without keeping red, the seal turns grey like the rest.
    scenes::Image plain = scenes::toImage(page.pixels);
    QVERIFY(mcvEnhancement3In1(plain.get(), 1, false));
    const cv::Scalar grey = cv::mean(scenes::view(plain.get()), page.seal);
    // With red not kept, the seal's red and blue means also end within 4 levels.
    QVERIFY(std::abs(grey[2] - grey[0]) < 4);
}

void TestImvaraEnhance::fillBorderLeavesNoDarkCorners()
{
    // A cut page whose corners show the black of the cut and a wedge of desk.
    cv::Mat page = scenes::textPage(kSize, cv::Scalar(236, 238, 240));
    const int w = kSize.width;
    const int h = kSize.height;
    cv::Mat black = cv::Mat::zeros(kSize, CV_8U);
    // Triangles at each corner, from 45 x 45 at the top left to 50 x 50 at the bottom right.
    const std::vector<std::vector<cv::Point>> corners = {
        {{0, 0}, {45, 0}, {0, 45}},
        {{w, 0}, {w - 40, 0}, {w, 30}},
        {{w, h}, {w - 50, h}, {w, h - 50}},
        {{0, h}, {0, h - 35}, {30, h}},
    };
    cv::fillPoly(black, corners, cv::Scalar(255));
    cv::Mat desk = cv::Mat::zeros(kSize, CV_8U);
    // A desk wedge on the left edge from y 300 to 700, reaching 12 px into the page.
    cv::fillPoly(desk, std::vector<std::vector<cv::Point>>{{{0, 300}, {12, 500}, {0, 700}}}, cv::Scalar(255));
    page.setTo(cv::Scalar::all(0), black);
    page.setTo(cv::Scalar(50, 60, 70), desk);
    // Every pixel that the fill is expected to make light.
    const cv::Mat empty = black | desk;
    // A word close to the left edge that must stay.
    const cv::Rect nearEdge(40, 820, 120, 16);
    cv::rectangle(page, nearEdge, cv::Scalar::all(30), cv::FILLED);
    scenes::addNoise(page, 2.0, 4);
    // The marker is copied after the noise, so the result must match it bit for bit: pixels inside
    // the page must not be touched.
    const cv::Mat marker = page(scenes::topLeftMarker(kSize)).clone();

    scenes::Image image = scenes::toImage(page);
    QVERIFY(mcvFillBorder(image.get(), 4, -1, -1, 255, 255, 255));
    const cv::Mat result = scenes::view(image.get());
    cv::Mat grey;
    cv::cvtColor(result, grey, cv::COLOR_BGR2GRAY);
    // No pixel of the empty areas may stay below grey 200.
    QCOMPARE(cv::countNonZero((grey < 200) & empty), 0);
    QVERIFY(cv::mean(grey(nearEdge))[0] < 60);
    QCOMPARE(cv::norm(result(scenes::topLeftMarker(kSize)), marker, cv::NORM_INF), 0.0);
}

void TestImvaraEnhance::colourBalanceNeutralisesTheTint()
{
    // Yellowed paper (little blue) with a blue stamp.
    cv::Mat page(kSize, CV_8UC3, cv::Scalar(165, 212, 226));
    const cv::Rect stamp(200, 200, 300, 200);
    cv::rectangle(page, stamp, cv::Scalar(160, 90, 60), cv::FILLED);
    scenes::addNoise(page, 2.0, 8);
    scenes::Image image = scenes::toImage(page);
    // Balancing returns a new 3-channel image rather than changing the source.
    scenes::Image balanced(mcvColorBlance(image.get(), 100, 100, 100));
    QVERIFY(balanced);
    QCOMPARE(balanced->channel, 3);
    const cv::Mat result = scenes::view(balanced.get());
    const cv::Scalar paper = cv::mean(result(cv::Rect(600, 800, 200, 200)));
    // Paper must end near neutral, blue and red within 8 of each other, with green above 240.
    QVERIFY2(std::abs(paper[0] - paper[2]) < 8 && paper[1] > 240,
             qPrintable(QString("paper %1 %2 %3").arg(paper[0]).arg(paper[1]).arg(paper[2])));
    auto saturation = [](const cv::Scalar& c) {
        return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
    };
    // The stamp's colour must grow stronger. Saturation here is the spread between the highest and
    // lowest channel means; the drawn stamp (160, 90, 60) has 100.
    QVERIFY(saturation(cv::mean(result(stamp))) > saturation(cv::mean(page(stamp))));
}

void TestImvaraEnhance::halftoneDensityFollowsBrightness_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<double>("white");

    // Mid grey 128: neutral settings give half white; brightness 70 lifts it by
    // 51 levels and contrast 40 keeps the mid level, so 179 / 255 of the dots are white.
    QTest::newRow("diffusion neutral") << 3 << 50 << 50 << 128.0 / 255.0;
    QTest::newRow("diffusion as scanned") << 3 << 70 << 40 << 179.0 / 255.0;
    // Half white: 0.5 is within the 0.03 tolerance of 128 / 255.
    QTest::newRow("ordered 4") << 1 << 50 << 50 << 0.5;
    QTest::newRow("ordered 8") << 2 << 70 << 40 << 179.0 / 255.0;
}

void TestImvaraEnhance::halftoneDensityFollowsBrightness()
{
    QFETCH(int, method);
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    QFETCH(double, white);

    // A flat mid-grey field, so the share of white dots measures the mapped grey level directly.
    cv::Mat flat(400, 400, CV_8UC3, cv::Scalar::all(128));
    scenes::Image image = scenes::toImage(flat);
    scenes::Image dots(mcvHalftone(image.get(), method, 0, brightness, contrast));
    QVERIFY(dots);
    QCOMPARE(dots->channel, 1);
    const cv::Mat result = scenes::view(dots.get());
    QVERIFY(onlyBlackAndWhite(result));
    const double share = cv::mean(result)[0] / 255.0;
    // The white share must be within 0.03 of the expected density.
    QVERIFY2(std::abs(share - white) < 0.03,
             qPrintable(QString("white share %1, expected %2").arg(share).arg(white)));
    // Dots, not a flat field.
    QVERIFY(share > 0.05 && share < 0.95);
}

void TestImvaraEnhance::inverseAndGreyStyle()
{
    // Strongly coloured paper, so an inversion that mixed up channels would show.
    cv::Mat page = scenes::textPage({320, 240}, cv::Scalar(10, 120, 250));
    scenes::Image image = scenes::toImage(page);
    QVERIFY(mcvInverse(image.get()));
    cv::Mat expected;
    cv::bitwise_not(page, expected);
    // The inversion works in place and must equal OpenCV's bitwise_not exactly.
    QCOMPARE(cv::norm(scenes::view(image.get()), expected, cv::NORM_INF), 0.0);

    scenes::Image grey(mcvGrayStyle(image.get()));
    QVERIFY(grey);
    QCOMPARE(grey->channel, 1);
    cv::Mat expectedGrey;
    cv::cvtColor(expected, expectedGrey, cv::COLOR_BGR2GRAY);
    // The grey style of the inverted image may differ from OpenCV's grey conversion by at most one
    // level.
    QVERIFY(cv::norm(scenes::view(grey.get()), expectedGrey, cv::NORM_INF) <= 1.0);

    scenes::Image copy(mcvClone(grey.get()));
    QVERIFY(copy);
    // The clone must have its own pixel buffer yet hold the same values.
    QVERIFY(mcvGetImageData(copy.get()) != mcvGetImageData(grey.get()));
    QCOMPARE(cv::norm(scenes::view(copy.get()), scenes::view(grey.get()), cv::NORM_INF), 0.0);
}

void TestImvaraEnhance::nullAndForeignImagesAreRefused()
{
    float angle = 0;
    MPoint corners[4];
    QVERIFY(!mcvDetectRect(nullptr, angle, corners, MRect()));
    QCOMPARE(mcvDetectRectMulti(nullptr, MRect()).m_nCount, 0);
    QVERIFY(!mcvCutR(nullptr, MRectR()));
    QVERIFY(!mcvFillBorder(nullptr, 4, -1, -1, 255, 255, 255));
    QVERIFY(!mcvBrightBalance(nullptr, 0));
    QVERIFY(!mcvRemoveNoise(nullptr, 5, 3));
    QVERIFY(!mcvNoise(nullptr, 0));
    QVERIFY(!mcvBackGroundSmooth(nullptr, false));
    QVERIFY(!mcvEnhancement3In1(nullptr, 1, true));
    QVERIFY(!mcvInverse(nullptr));
    // This call returns nothing, so the test only requires that it returns without failing on
    // null.
    mcvColorDropout(nullptr, 240, 60);
    QVERIFY(!mcvColorBlance(nullptr, 100, 100, 100));
    QVERIFY(!mcvAdaptiveThreshold(nullptr));
    QVERIFY(!mcvHalftone(nullptr, 3, 0, 70, 40));
    char text[] = "x";
    QVERIFY(!mcvWaterMark2(nullptr, text, nullptr, 0, 0, 0, 0, 0.0f, 0));
    QVERIFY(!mcvClone(nullptr));
    QVERIFY(!mcvGrayStyle(nullptr));
    QVERIFY(!mcvGetImageData(nullptr));
    QVERIFY(!mcvSaveImage("/nonexistent/x.png", nullptr, 300, 300, 80, false));
    mcvReleaseImage1(nullptr);
    mcvReleaseImage(nullptr);
    MImage* none = nullptr;
    // Releasing through a pointer that is already null is accepted too.
    mcvReleaseImage(&none);

    // A record the program filled in itself is no image of the library.
    char pixels[12] = {};
    // A record filled in by the caller, 2 x 2 with 3 channels and 6 bytes per row, pointing to the
    // caller's own buffer.
    MImage foreign{2, 2, 3, 6, pixels, 0, 0, 0};
    QVERIFY(!mcvGetImageData(&foreign));
    QVERIFY(!mcvInverse(&foreign));
    QVERIFY(!mcvClone(&foreign));
    // The refused calls must not have written to the caller's buffer.
    QCOMPARE(pixels[0], char(0));
}

void TestImvaraEnhance::imagesFromArrays()
{
    // Rows of 5 x 3 bytes: no padding may creep in between them.
    std::vector<char> bytes(5 * 3 * 3);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = char(k);
    MImage* image = mcvCreateImageFromArray(5, 3, 3, bytes.data(), false);
    QVERIFY(image);
    QCOMPARE(image->width, 5);
    QCOMPARE(image->height, 3);
    QCOMPARE(image->channel, 3);
    // A 5-pixel row of 3 channels is 15 bytes with no padding.
    QCOMPARE(image->widthStep, 15);
    QCOMPARE(std::memcmp(mcvGetImageData(image), bytes.data(), bytes.size()), 0);
    mcvReleaseImage(&image);
    // mcvReleaseImage takes the pointer's address and sets the caller's pointer to null.
    QVERIFY(!image);

    MImage* flipped = mcvCreateImageFromArray(5, 3, 3, bytes.data(), true);
    QVERIFY(flipped);
    // With the flip flag the first row holds the source's last row, which starts at byte 30, two
    // rows of 15.
    QCOMPARE(std::memcmp(mcvGetImageData(flipped), bytes.data() + 30, 15), 0);
    mcvReleaseImage1(flipped);

    // Channel counts of 0, 2 and 4 are refused; 1 and 3 are the counts these tests create.
    for (int channels : {0, 2, 4}) {
        MImage* refused = mcvCreateImageFromArray(5, 3, channels, bytes.data(), false);
        QVERIFY2(!refused, qPrintable(QString::number(channels)));
    }
    // Null data, a zero width and a negative height must each be refused.
    QVERIFY(!mcvCreateImageFromArray(5, 3, 3, nullptr, false));
    QVERIFY(!mcvCreateImageFromArray(0, 3, 3, bytes.data(), false));
    QVERIFY(!mcvCreateImageFromArray(5, -1, 1, bytes.data(), false));
}

QTEST_GUILESS_MAIN(TestImvaraEnhance)
#include "tst_imvaraenhance.moc"
