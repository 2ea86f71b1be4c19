#pragma once

#include <sane/sane.h>

#include <cstddef>

// The page the image callback receives, and the chunk SANE reads into: the
// library's two buffers. SANE sends lines of bytes_per_line bytes, which may
// carry padding after the pixels and, at depth 16, two bytes per sample; the
// page keeps only the pixels, one byte per sample, so its rows are exactly
// width * bytes-per-pixel bytes and never shear. What the data did not reach
// is white when the page is handed on, so a page that ends early never shows
// stale memory.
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

    // Starts a page. STATUS_INVAL for parameters no page can be built from,
    // STATUS_NO_MEM when the page does not fit in memory.
    SANE_Status start(const SANE_Parameters& params);

    // Ten SANE lines: the most one read asks for.
    SANE_Byte* chunk() const { return m_pChunk; }
    SANE_Int chunkBytes() const { return m_nChunkBytes; }
    // Adds bytes read into chunk().
    void append(const SANE_Byte* bytes, size_t length);
    // Whitens everything after the last complete line.
    void whitenRest();

    bool isComplete() const { return m_nLinesDone >= m_nLines; }
    int completeLines() const { return static_cast<int>(m_nLinesDone); }
    int width() const { return m_nWidth; }
    int bytesPerPixel() const { return m_nBytesPerPixel; }
    size_t rowBytes() const { return m_nRowBytes; }
    size_t sourceLineBytes() const { return m_nSourceLineBytes; }
    const unsigned char* data() const { return m_pData; }

private:
    bool reserve(size_t pageBytes, size_t chunkBytes);
    void copyLinePart(const SANE_Byte* bytes, size_t length);

    unsigned char* m_pData = nullptr;
    size_t m_nSize = 0;
    SANE_Byte* m_pChunk = nullptr;
    SANE_Int m_nChunkBytes = 0;
    int m_nWidth = 0;
    int m_nBytesPerPixel = 0;
    int m_nDepth = 8;
    size_t m_nRowBytes = 0;
    size_t m_nSourceLineBytes = 0;
    size_t m_nSourcePixelBytes = 0;
    size_t m_nLines = 0;
    size_t m_nLinesDone = 0;
    size_t m_nLineOffset = 0;
};
