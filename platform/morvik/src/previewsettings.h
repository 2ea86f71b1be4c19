#pragma once

#include <atomic>

namespace morvik {

// The preview choices of the library, set from the caller's thread and read by
// the streaming thread for every frame.
struct PreviewSettings
{
    std::atomic<int> cropMode{0};
    std::atomic<int> zoomStep{0};
};

} // namespace morvik
