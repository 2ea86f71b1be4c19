// Times the image library's document steps on an A4 page scanned at 300 dpi
// in colour, each against a plain JPEG encode of the same page: the cost
// every scan pays already. Prints absolute times and ratios.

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

double medianMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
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

struct Figures
{
    double encode, detect, detectMulti, cut, fill, chain, threshold, redSeal, dropout, colour, halftone;
};

Figures measure(const cv::Mat& page, MImage* source)
{
    Figures f{};
    std::vector<uchar> jpeg;
    f.encode = medianMs([] {}, [&] { cv::imencode(".jpg", page, jpeg, {cv::IMWRITE_JPEG_QUALITY, 50}); });

    MRectR area;
    bool found = false;
    f.detect = medianMs([] {}, [&] { found = mcvDetectRect(source, area.m_fAngle, area.m_pt, MRect()); });
    if (!found)
        return {};
    f.detectMulti = medianMs([] {}, [&] { mcvDetectRectMulti(source, MRect()); });

    Owned cut;
    f.cut = medianMs([] {}, [&] { cut.reset(mcvCutR(source, area)); });

    Owned work;
    auto fresh = [&] { work.reset(mcvClone(cut.image)); };
    f.chain = medianMs(fresh, [&] {
        mcvBrightBalance(work.image, 0);
        mcvRemoveNoise(work.image, 5, 3);
        mcvNoise(work.image, 0);
        mcvBackGroundSmooth(work.image, false);
    });
    f.fill = medianMs(fresh, [&] { mcvFillBorder(work.image, 4, -1, -1, 255, 255, 255); });
    Owned result;
    f.threshold = medianMs([] {}, [&] { result.reset(mcvAdaptiveThreshold(cut.image)); });
    f.redSeal = medianMs(fresh, [&] { mcvEnhancement3In1(work.image, 1, true); });
    f.dropout = medianMs(fresh, [&] { mcvColorDropout(work.image, 240, 60); });
    f.colour = medianMs([] {}, [&] { result.reset(mcvColorBlance(cut.image, 100, 100, 100)); });
    f.halftone = medianMs([] {}, [&] { result.reset(mcvHalftone(cut.image, 3, 0, 70, 40)); });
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
    if (many.encode == 0 || one.encode == 0) {
        std::fprintf(stderr, "the page was not detected\n");
        return 1;
    }

    std::printf("A4 page %d x %d colour, median of %d runs; %d OpenCV threads, then 1\n", page.cols,
                page.rows, kRuns, threads);
    std::printf("%-36s %9s %9s %9s %9s\n", "step", "ms", "x encode", "ms (1)", "x enc (1)");
    auto row = [&](const char* name, double Figures::*field) {
        std::printf("%-36s %9.1f %9.3f %9.1f %9.3f\n", name, many.*field, many.*field / many.encode,
                    one.*field, one.*field / one.encode);
    };
    row("JPEG encode, quality 50 (baseline)", &Figures::encode);
    row("detection (mcvDetectRect)", &Figures::detect);
    row("detection (mcvDetectRectMulti)", &Figures::detectMulti);
    row("cut (mcvCutR)", &Figures::cut);
    row("fill border", &Figures::fill);
    row("document chain (4 steps)", &Figures::chain);
    row("adaptive threshold", &Figures::threshold);
    row("red-seal enhancement", &Figures::redSeal);
    row("red drop-out", &Figures::dropout);
    row("colour enhancement", &Figures::colour);
    row("halftone (error diffusion)", &Figures::halftone);
    auto verdict = [](bool met) { return met ? "met" : "missed"; };
    std::printf(
        "targets: detection under 0.1 x encode: %s (1 thread: %s); document chain under 2 x encode: %s (1 "
        "thread: %s)\n",
        verdict(many.detect < 0.1 * many.encode), verdict(one.detect < 0.1 * one.encode),
        verdict(many.chain < 2.0 * many.encode), verdict(one.chain < 2.0 * one.encode));
    return 0;
}
