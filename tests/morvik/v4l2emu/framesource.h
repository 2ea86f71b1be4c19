#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace v4l2emu {

// What the camera films, at one format and frame size: a white page with a
// red, a green and a blue patch side by side and lines of text, on a wooden
// desk. Frames are made once and copied into the buffers at the frame rate.
class FrameSource
{
public:
    struct Frame
    {
        const uint8_t* data;
        std::size_t size;
        bool error; // the driver saw the frame damaged in transfer
    };

    FrameSource(uint32_t fourcc, uint32_t width, uint32_t height);

    uint32_t fourcc() const { return m_fourcc; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

    // Frame n of a stream. Like many cameras, the first two after STREAMON
    // are damaged: the first one cut short, the second one flagged as an
    // error with half of its bytes garbage.
    Frame frame(uint32_t sequence) const;

    // The scene as R, G, B bytes, rows of width * 3.
    static std::vector<uint8_t> scene(uint32_t width, uint32_t height);

private:
    uint32_t m_fourcc;
    uint32_t m_width;
    uint32_t m_height;
    std::vector<uint8_t> m_clean;
    std::vector<uint8_t> m_garbled;
};

} // namespace v4l2emu
