/*
 * Offers MJPG and YUYV at the same nine sizes, and opens a stream only for an offered pair, after
 * applying any forced start failure. The scene is rendered once per open, and every frame of that
 * stream reuses it.
 */
#include "virtualcamera.h"

#include "virtualscene.h"
#include "virtualstream.h"

#include <morviksdk.h>

#include <QtGlobal>

#include <algorithm>

namespace morvik {

const char* const VirtualCamera::kName = "Virtual Document Camera";

VirtualCamera::VirtualCamera(const VirtualSetup& setup) : m_setup(setup)
{
    // The sizes of a common 5-megapixel document camera, ascending by area.
    const std::vector<FrameSize> sizes = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720}, {1280, 960},
                                          {1600, 1200}, {1920, 1080}, {2048, 1536}, {2592, 1944}};
    m_formats.push_back({kFourccMjpg, "MJPG", sizes});
    m_formats.push_back({kFourccYuyv, "YUYV", sizes});
}

std::unique_ptr<VideoStream> VirtualCamera::openStream(const VideoFormat& format, FrameSize size, long& code)
{
    // A forced failure wins over every other check, even for a format or size that is not offered.
    if (m_setup.startFailure != 0) {
        qWarning("virtual camera: start fails with %ld as MORVIK_VIRTUAL_FAIL asks", m_setup.startFailure);
        code = m_setup.startFailure;
        return nullptr;
    }
    // The pair must match exactly: a size offered only under another format still fails.
    const bool offered = std::any_of(m_formats.begin(), m_formats.end(), [&](const VideoFormat& f) {
        return f.fourcc == format.fourcc && std::find(f.sizes.begin(), f.sizes.end(), size) != f.sizes.end();
    });
    if (!offered) {
        code = MORVIK_STREAM_FAILED;
        return nullptr;
    }
    cv::Mat scene = VirtualScene::render(m_setup.scene, size);
    if (scene.empty()) {
        code = MORVIK_STREAM_FAILED;
        return nullptr;
    }
    code = MORVIK_OK;
    return std::make_unique<VirtualStream>(scene, format.fourcc, m_setup);
}

} // namespace morvik
