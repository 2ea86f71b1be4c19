#pragma once

#include <sane/sane.h>

#include <algorithm>
#include <cstddef>

// The page the image callback receives, and the chunk SANE reads into: the
// library's two buffers. SANE sends lines of bytes_per_line bytes, which may
// carry padding after the pixels and, at depth 16, two bytes per sample (at
// depth 1, eight samples a byte); the page keeps only the pixels, one byte per
// sample, so its rows are exactly
// width * bytes-per-pixel bytes and never shear. What the data did not reach
// is white when the page is handed on, so a page that ends early never shows
// stale memory.
//
// A three-pass scanner sends a sheet as a red, a green and a blue frame; each
// frame fills its own channel of one colour page.
//
// The sheets of one feeder batch share the buffers while their size stays the
// same: memory holds one page at a time, and no sheet pays again for
// allocating and first touching a page of fresh memory.
class PageBuffer
{
public:
    PageBuffer() = default;
    ~PageBuffer();
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    // Starts a page with its first frame. STATUS_INVAL for parameters no page
    // can be built from, STATUS_NO_MEM when the page does not fit in memory.
    SANE_Status start(const SANE_Parameters& params);
    // The next frame of a three-pass page: STATUS_INVAL when it is not a
    // colour frame of the page's size.
    SANE_Status startNextFrame(const SANE_Parameters& params);

    // Ten SANE lines: the most one read asks for.
    SANE_Byte* chunk() const { return m_pChunk; }
    SANE_Int chunkBytes() const { return m_nChunkBytes; }
    // Adds bytes read into chunk().
    void append(const SANE_Byte* bytes, size_t length);
    // Whitens everything after the last complete line.
    void whitenRest();

    // Of the frame being read.
    bool isComplete() const { return m_nLinesDone >= m_nLines; }
    int frameLines() const { return static_cast<int>(m_nLinesDone); }
    // Lines every frame of the page has filled.
    int completeLines() const { return static_cast<int>(std::min(m_nLinesDone, m_nPageLines)); }
    int width() const { return m_nWidth; }
    int bytesPerPixel() const { return m_nBytesPerPixel; }
    size_t rowBytes() const { return m_nRowBytes; }
    size_t sourceLineBytes() const { return m_nSourceLineBytes; }
    const unsigned char* data() const { return m_pData; }

private:
    SANE_Status readFrameLayout(const SANE_Parameters& params);
    bool reserve(size_t pageBytes, size_t chunkBytes);
    void copyLinePart(const SANE_Byte* bytes, size_t length);
    void expandBits(unsigned char* row, const SANE_Byte* bytes, size_t from, size_t end) const;

    unsigned char* m_pData = nullptr;
    size_t m_nSize = 0;
    SANE_Byte* m_pChunk = nullptr;
    SANE_Int m_nChunkBytes = 0;
    int m_nWidth = 0;
    int m_nBytesPerPixel = 0;
    int m_nDepth = 8;
    bool m_bSetBitIsBlack = true; // a grey one-bit frame: a set bit is black
    size_t m_nRowBytes = 0;
    size_t m_nSourceLineBytes = 0;
    size_t m_nSourcePixelBytes = 0;
    size_t m_nLines = 0;
    size_t m_nLinesDone = 0;
    size_t m_nLineOffset = 0;
    // Where a frame's samples go: every m_nSampleStep-th byte of a row from
    // m_nChannel on (1 and 0 for a frame that carries all channels).
    size_t m_nSampleStep = 1;
    size_t m_nChannel = 0;
    // Lines all earlier frames of the page filled.
    size_t m_nPageLines = 0;
};
