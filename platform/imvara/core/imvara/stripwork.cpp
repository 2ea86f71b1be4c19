/*
 * Splits an image into 64-row strips and runs the caller's work on them in parallel, writing each
 * result back in place. Each strip's halo rows are cloned out of the image in a serial pass before
 * any worker starts. A strip handled late therefore still sees its neighbours' original pixels.
 * Each worker then assembles its own source from the halo above, its strip and the halo below.
 */
#include "imvara/stripwork.h"

#include <algorithm>
#include <vector>

namespace imvara {

namespace {

constexpr int kStripRows = 64;

} // namespace

void forEachStrip(cv::Mat& image, int halo,
                  const std::function<void(const cv::Mat& source, int top, cv::Mat& rows)>& work)
{
    const int strips = (image.rows + kStripRows - 1) / kStripRows;
    // The clamp to one strip height keeps each halo within the single neighbouring strip.
    halo = std::clamp(halo, 0, kStripRows);
    // The rows each strip borrows from its neighbours, copied before any strip is written.
    std::vector<cv::Mat> above(static_cast<size_t>(strips));
    std::vector<cv::Mat> below(static_cast<size_t>(strips));
    for (int s = 0; s < strips; ++s) {
        const int y0 = s * kStripRows;
        const int y1 = std::min(image.rows, y0 + kStripRows);
        // At the image edges the halo shrinks, so the top handed to work can be less than halo.
        // For example, with 100 rows and halo 8, strip 1 covers rows 64 to 100 with 8 rows above
        // and none below.
        const int up = std::min(halo, y0);
        const int down = std::min(halo, image.rows - y1);
        if (up > 0)
            above[size_t(s)] = image.rowRange(y0 - up, y0).clone();
        if (down > 0)
            below[size_t(s)] = image.rowRange(y1, y1 + down).clone();
    }
    cv::parallel_for_(cv::Range(0, strips), [&](const cv::Range& range) {
        for (int s = range.start; s < range.end; ++s) {
            const int y0 = s * kStripRows;
            const int y1 = std::min(image.rows, y0 + kStripRows);
            const cv::Mat& up = above[size_t(s)];
            const cv::Mat& down = below[size_t(s)];
            cv::Mat source(up.rows + (y1 - y0) + down.rows, image.cols, image.type());
            if (!up.empty())
                up.copyTo(source.rowRange(0, up.rows));
            image.rowRange(y0, y1).copyTo(source.rowRange(up.rows, up.rows + (y1 - y0)));
            if (!down.empty())
                down.copyTo(source.rowRange(up.rows + (y1 - y0), source.rows));
            cv::Mat rows = image.rowRange(y0, y1);
            work(source, up.rows, rows);
        }
    });
}

} // namespace imvara
