#pragma once

#include <imvaratypes.h>

#include <opencv2/core.hpp>

// What an MImage handed to a program really is: the record the program reads,
// followed by the pixels it describes. The program holds the address of the
// record, which is the address of the holder; the record's dataIndex marks
// it as the library's own.
struct ImageHolder
{
    MImage image;
    cv::Mat pixels;
};

// A new image owning pixels (8-bit, 1 or 3 channels); null for anything else.
MImage* wrapImage(cv::Mat pixels, int32_t xdpi, int32_t ydpi);

// The holder behind an image of this library, or null when the record is null
// or does not describe the pixels it came with.
ImageHolder* holderOf(MImage* image);

// Brings the record up to date after an operation on the holder's pixels.
void syncRecord(ImageHolder& holder);

void releaseImage(MImage* image);
