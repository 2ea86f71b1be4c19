#include "imageholder.h"

#include <QtGlobal>

#include <cstdint>
#include <new>
#include <type_traits>

static_assert(std::is_standard_layout_v<ImageHolder>, "an MImage pointer must be convertible to its holder");
static_assert(offsetof(ImageHolder, image) == 0, "the record starts the holder");

namespace {

// Every record of the library carries its own address mixed with this value in
// dataIndex, so a record the library did not make is recognised from its 40
// bytes alone, before anything behind it is read.
constexpr uint64_t kRecordMark = 0x496d76617261ull;

int64_t markOf(const MImage* image)
{
    return int64_t(reinterpret_cast<uintptr_t>(image) ^ kRecordMark);
}

bool isImageType(const cv::Mat& pixels)
{
    return !pixels.empty() && pixels.dims == 2 && pixels.depth() == CV_8U &&
           (pixels.channels() == 1 || pixels.channels() == 3);
}

} // namespace

MImage* wrapImage(cv::Mat pixels, int32_t xdpi, int32_t ydpi)
{
    if (!isImageType(pixels) || pixels.cols * pixels.elemSize() > size_t(INT32_MAX))
        return nullptr;
    auto* holder = new (std::nothrow) ImageHolder{};
    if (!holder)
        return nullptr;
    // Rows without gaps: callers read width x channel bytes per row.
    holder->pixels = pixels.isContinuous() ? pixels : pixels.clone();
    holder->image.xDPI = xdpi;
    holder->image.yDPI = ydpi;
    syncRecord(*holder);
    return &holder->image;
}

ImageHolder* holderOf(MImage* image)
{
    if (!image || image->dataIndex != markOf(image)) {
        if (image)
            qWarning("an image record that this library did not make");
        return nullptr;
    }
    auto* holder = reinterpret_cast<ImageHolder*>(image);
    const cv::Mat& pixels = holder->pixels;
    if (!isImageType(pixels) || image->data != reinterpret_cast<char*>(pixels.data) ||
        image->width != pixels.cols || image->height != pixels.rows || image->channel != pixels.channels()) {
        qWarning("an image record that was changed outside the library");
        return nullptr;
    }
    return holder;
}

void syncRecord(ImageHolder& holder)
{
    if (!holder.pixels.isContinuous())
        holder.pixels = holder.pixels.clone();
    holder.image.width = holder.pixels.cols;
    holder.image.height = holder.pixels.rows;
    holder.image.channel = holder.pixels.channels();
    holder.image.widthStep = int32_t(holder.pixels.step[0]);
    holder.image.data = reinterpret_cast<char*>(holder.pixels.data);
    holder.image.dataIndex = markOf(&holder.image);
}

void releaseImage(MImage* image)
{
    if (ImageHolder* holder = holderOf(image)) {
        holder->image.dataIndex = 0;
        delete holder;
    }
}
