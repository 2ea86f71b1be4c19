// Times the image library's document steps on an A4 page scanned at 300 dpi
// in colour, each against a plain JPEG encode of the same page: the cost
// every scan pays already. All in this process, the steps interleaved (each
// round runs every step once, starting with the next); prints minimum and
// median times and the ratios by both.

#include <imvaraapi.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;

// A page of text lines, a photograph and a red stamp under uneven light,
// lying slightly turned on the scanner's dark lid margin.
cv::Mat scannedPage()
{
    const cv::Size a4(2480, 3508);
    cv::Mat page(cv::Size(2300, 3250), CV_8UC3, cv::Scalar(226, 232, 236));
    cv::RNG rng(42);
    for (int y = 260; y < 3000; y += 70) {
        int x = 200;
        while (x < 2100) {
            const int length = 60 + rng.uniform(0, 240);
            cv::rectangle(page, cv::Rect(x, y, std::min(length, 2100 - x), 34), cv::Scalar::all(30),
                          cv::FILLED);
            x += length + 30;
        }
    }
    cv::Mat photo = page(cv::Rect(1300, 600, 700, 500));
    rng.fill(photo, cv::RNG::UNIFORM, cv::Scalar::all(20), cv::Scalar::all(220));
    cv::GaussianBlur(photo, photo, {0, 0}, 6);
    cv::circle(page, {1700, 2700}, 220, cv::Scalar(50, 45, 200), 26);

    cv::Mat scan(a4, CV_8UC3, cv::Scalar(40, 40, 40));
    const cv::Mat turn = cv::getRotationMatrix2D({1150, 1625}, 1.5, 1.0);
    cv::Mat placed = turn.clone();
    placed.at<double>(0, 2) += 90;
    placed.at<double>(1, 2) += 130;
    cv::warpAffine(page, scan, placed, a4, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    for (int y = 0; y < scan.rows; ++y)
        scan.row(y) -= cv::Scalar::all(25.0 * y / scan.rows);
    cv::Mat noise(a4, CV_16SC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 4);
    cv::Mat wide;
    scan.convertTo(wide, CV_16S);
    wide += noise;
    wide.convertTo(scan, CV_8U);
    return scan;
}

struct Owned
{
    MImage* image = nullptr;
    ~Owned() { mcvReleaseImage(&image); }
    void reset(MImage* next)
    {
        mcvReleaseImage(&image);
        image = next;
    }
};

enum Step
{
    Encode,
    Detect,
    DetectMulti,
    Cut,
    Fill,
    Chain,
    Threshold,
    RedSeal,
    Dropout,
    Colour,
    Halftone,
    StepCount
};

// Minimum and median of every step, in milliseconds.
struct Figures
{
    bool found = false;
    double min[StepCount] = {};
    double median[StepCount] = {};
};

Figures measure(const cv::Mat& page, MImage* source)
{
    Figures f;
    MRectR area;
    if (!mcvDetectRect(source, area.m_fAngle, area.m_pt, MRect()))
        return f;
    f.found = true;
    Owned cut;
    cut.reset(mcvCutR(source, area));
    Owned work;
    Owned result;
    std::vector<uchar> jpeg;
    const std::function<void()> none = [] {};
    const std::function<void()> fresh = [&] { work.reset(mcvClone(cut.image)); };
    // Each step: what it needs first (untimed), and the step.
    const std::vector<std::pair<std::function<void()>, std::function<void()>>> steps{
        {none,
         [&] {
             cv::imencode(".jpg", page, jpeg, {cv::IMWRITE_JPEG_QUALITY, 50});
         }},
        {none, [&] { mcvDetectRect(source, area.m_fAngle, area.m_pt, MRect()); }},
        {none, [&] { mcvDetectRectMulti(source, MRect()); }},
        {none, [&] { result.reset(mcvCutR(source, area)); }},
        {fresh, [&] { mcvFillBorder(work.image, 4, -1, -1, 255, 255, 255); }},
        {fresh,
         [&] {
             mcvBrightBalance(work.image, 0);
             mcvRemoveNoise(work.image, 5, 3);
             mcvNoise(work.image, 0);
             mcvBackGroundSmooth(work.image, false);
         }},
        {none, [&] { result.reset(mcvAdaptiveThreshold(cut.image)); }},
        {fresh, [&] { mcvEnhancement3In1(work.image, 1, true); }},
        {fresh, [&] { mcvColorDropout(work.image, 240, 60); }},
        {none, [&] { result.reset(mcvColorBlance(cut.image, 100, 100, 100)); }},
        {none, [&] { result.reset(mcvHalftone(cut.image, 3, 0, 70, 40)); }},
    };
    std::vector<std::vector<double>> times(StepCount);
    for (int round = 0; round < kRuns; ++round) {
        for (int k = 0; k < StepCount; ++k) {
            const int step = (k + round) % StepCount;
            steps[size_t(step)].first();
            const auto start = std::chrono::steady_clock::now();
            steps[size_t(step)].second();
            const auto end = std::chrono::steady_clock::now();
            times[size_t(step)].push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    for (int step = 0; step < StepCount; ++step) {
        std::vector<double>& t = times[size_t(step)];
        std::sort(t.begin(), t.end());
        f.min[step] = t.front();
        f.median[step] = t[t.size() / 2];
    }
    return f;
}

} // namespace

int main()
{
    const cv::Mat page = scannedPage();
    Owned source;
    source.reset(mcvCreateImageFromArray(page.cols, page.rows, 3, reinterpret_cast<char*>(page.data), false));
    if (!source.image) {
        std::fprintf(stderr, "cannot make the page image\n");
        return 1;
    }

    // The library's own steps use OpenCV's threads; the JPEG encoder is
    // single-threaded, so the figures are given for both settings.
    const int threads = cv::getNumThreads();
    const Figures many = measure(page, source.image);
    cv::setNumThreads(1);
    const Figures one = measure(page, source.image);
    cv::setNumThreads(threads);
    if (!many.found || !one.found) {
        std::fprintf(stderr, "the page was not detected\n");
        return 1;
    }

    std::printf("A4 page %d x %d colour, %d rounds interleaved; %d OpenCV threads, then 1\n", page.cols,
                page.rows, kRuns, threads);
    std::printf("%-36s %9s %9s %9s %9s %9s %9s\n", "step", "min ms", "median", "x enc", "min (1)",
                "median(1)", "x enc (1)");
    auto row = [&](const char* name, Step step) {
        std::printf("%-36s %9.1f %9.1f %9.3f %9.1f %9.1f %9.3f\n", name, many.min[step], many.median[step],
                    many.median[step] / many.median[Encode], one.min[step], one.median[step],
                    one.median[step] / one.median[Encode]);
    };
    row("JPEG encode, quality 50 (baseline)", Encode);
    row("detection (mcvDetectRect)", Detect);
    row("detection (mcvDetectRectMulti)", DetectMulti);
    row("cut (mcvCutR)", Cut);
    row("fill border", Fill);
    row("document chain (4 steps)", Chain);
    row("adaptive threshold", Threshold);
    row("red-seal enhancement", RedSeal);
    row("red drop-out", Dropout);
    row("colour enhancement", Colour);
    row("halftone (error diffusion)", Halftone);
    // A target is met when it holds by minimum and by median.
    auto within = [](const Figures& f, Step step, double times) {
        return f.min[step] < times * f.min[Encode] && f.median[step] < times * f.median[Encode];
    };
    auto verdict = [](bool met) { return met ? "met" : "missed"; };
    std::printf("targets (by min and median): detection under 0.1 x encode: %s (1 thread: %s); document "
                "chain under 2 "
                "x encode: %s (1 thread: %s)\n",
                verdict(within(many, Detect, 0.1)), verdict(within(one, Detect, 0.1)),
                verdict(within(many, Chain, 2.0)), verdict(within(one, Chain, 2.0)));
    return 0;
}
