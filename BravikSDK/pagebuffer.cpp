#include "pagebuffer.h"

#include "pagememory.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
Q_LOGGING_CATEGORY(lcPageBuffer, "braviksdk.pagebuffer")

// SANE sends 16-bit samples in the machine's own byte order.
constexpr size_t kHighByteOfSample = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0;
constexpr size_t kChunkLines = 10;
} // namespace

PageBuffer::~PageBuffer()
{
    PageMemory::release(m_pData, m_nSize);
    std::free(m_pChunk);
}

namespace {
bool isSingleColourFrame(SANE_Frame format)
{
    return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
}
} // namespace

SANE_Status PageBuffer::readFrameLayout(const SANE_Parameters& params)
{
    if (params.pixels_per_line < 1 || params.lines < 1 || params.bytes_per_line < 1) {
        return SANE_STATUS_INVAL;
    }
    const bool singleColour = isSingleColourFrame(params.format);
    // Samples the frame sends per pixel, and channels the page holds.
    const size_t channels = params.format == SANE_FRAME_RGB ? 3 : 1;
    const size_t pageChannels = singleColour ? 3 : channels;
    const size_t width = static_cast<size_t>(params.pixels_per_line);
    switch (params.depth) {
    case 1:
        // Line art: each bit becomes a whole byte, so the page is an ordinary
        // 8-bit one. In a grey frame a set bit is black; in a colour frame it
        // is the channel at full strength.
        m_nBytesPerPixel = static_cast<int>(pageChannels);
        m_nSourcePixelBytes = (width * channels + 7) / 8;
        break;
    case 8:
        m_nBytesPerPixel = static_cast<int>(pageChannels);
        m_nSourcePixelBytes = width * channels;
        break;
    case 16:
        m_nBytesPerPixel = static_cast<int>(pageChannels);
        m_nSourcePixelBytes = width * channels * 2;
        break;
    default:
        qCWarning(lcPageBuffer) << "unsupported sample depth" << params.depth;
        return SANE_STATUS_INVAL;
    }
    m_nSourceLineBytes = static_cast<size_t>(params.bytes_per_line);
    if (m_nSourceLineBytes < m_nSourcePixelBytes) {
        qCWarning(lcPageBuffer) << "bytes per line" << params.bytes_per_line << "cannot hold"
                                << params.pixels_per_line << "pixels of depth" << params.depth;
        return SANE_STATUS_INVAL;
    }
    m_nSampleStep = singleColour ? 3 : 1;
    m_nChannel = params.format == SANE_FRAME_GREEN ? 1 : params.format == SANE_FRAME_BLUE ? 2 : 0;
    m_nWidth = params.pixels_per_line;
    m_nDepth = params.depth;
    m_bSetBitIsBlack = params.format == SANE_FRAME_GRAY;
    m_nRowBytes = width * static_cast<size_t>(m_nBytesPerPixel);
    m_nLines = static_cast<size_t>(params.lines);
    m_nLinesDone = 0;
    m_nLineOffset = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status PageBuffer::start(const SANE_Parameters& params)
{
    const SANE_Status layout = readFrameLayout(params);
    if (layout != SANE_STATUS_GOOD) {
        return layout;
    }
    m_nPageLines = m_nLines;
    // The callback takes the page size as an int.
    if (m_nRowBytes > 0 && m_nLines > static_cast<size_t>(INT_MAX) / m_nRowBytes) {
        qCWarning(lcPageBuffer) << "page of" << params.pixels_per_line << "x" << params.lines
                                << "is too large";
        return SANE_STATUS_NO_MEM;
    }
    const size_t chunkBytes = std::min<size_t>(m_nSourceLineBytes * kChunkLines, INT_MAX);
    if (!reserve(std::max<size_t>(m_nRowBytes * m_nLines, 1), chunkBytes)) {
        qCWarning(lcPageBuffer) << "no memory for a page of" << m_nRowBytes * m_nLines << "bytes";
        return SANE_STATUS_NO_MEM;
    }
    return SANE_STATUS_GOOD;
}

SANE_Status PageBuffer::startNextFrame(const SANE_Parameters& params)
{
    const int width = m_nWidth;
    const int bytesPerPixel = m_nBytesPerPixel;
    const size_t lines = m_nLines;
    const size_t sourceLineBytes = m_nSourceLineBytes;
    m_nPageLines = std::min(m_nPageLines, m_nLinesDone);
    if (!isSingleColourFrame(params.format) || m_nSampleStep != 3) {
        qCWarning(lcPageBuffer) << "frame of format" << params.format << "cannot follow a colour frame";
        return SANE_STATUS_INVAL;
    }
    const SANE_Status layout = readFrameLayout(params);
    if (layout != SANE_STATUS_GOOD) {
        return layout;
    }
    if (m_nWidth != width || m_nBytesPerPixel != bytesPerPixel || m_nLines != lines ||
        m_nSourceLineBytes > sourceLineBytes) {
        qCWarning(lcPageBuffer) << "frame of" << params.pixels_per_line << "x" << params.lines
                                << "does not fit the page of" << width << "x" << lines;
        return SANE_STATUS_INVAL;
    }
    return SANE_STATUS_GOOD;
}

bool PageBuffer::reserve(size_t pageBytes, size_t chunkBytes)
{
    if (pageBytes != m_nSize) {
        // The old page goes first, so that two never sit in memory together.
        PageMemory::release(m_pData, m_nSize);
        m_pData = static_cast<unsigned char*>(PageMemory::allocate(pageBytes));
        m_nSize = m_pData ? pageBytes : 0;
        if (!m_pData) {
            return false;
        }
        // Not filled: the lines the data reaches are written, whitenRest() whitens the others.
    }
    if (static_cast<SANE_Int>(chunkBytes) != m_nChunkBytes) {
        std::free(m_pChunk);
        m_pChunk = static_cast<SANE_Byte*>(std::malloc(chunkBytes));
        m_nChunkBytes = m_pChunk ? static_cast<SANE_Int>(chunkBytes) : 0;
    }
    return m_pChunk != nullptr;
}

void PageBuffer::append(const SANE_Byte* bytes, size_t length)
{
    // Data beyond the announced lines has no place in the page.
    while (length > 0 && m_nLinesDone < m_nLines) {
        const size_t take = std::min(length, m_nSourceLineBytes - m_nLineOffset);
        copyLinePart(bytes, take);
        bytes += take;
        length -= take;
        m_nLineOffset += take;
        if (m_nLineOffset == m_nSourceLineBytes) {
            m_nLineOffset = 0;
            ++m_nLinesDone;
        }
    }
}

void PageBuffer::whitenRest()
{
    const size_t done = static_cast<size_t>(completeLines()) * m_nRowBytes;
    if (done < m_nSize) {
        std::memset(m_pData + done, 0xFF, m_nSize - done);
    }
}

// The samples of the source bytes [from, end) of a one-bit line, one byte each.
void PageBuffer::expandBits(unsigned char* row, const SANE_Byte* bytes, size_t from, size_t end) const
{
    const size_t samples =
        static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nBytesPerPixel) / m_nSampleStep;
    const unsigned char set = m_bSetBitIsBlack ? 0x00 : 0xFF;
    const unsigned char clear = m_bSetBitIsBlack ? 0xFF : 0x00;
    for (size_t i = from; i < end; ++i) {
        const unsigned char byte = bytes[i - from];
        for (size_t bit = 0; bit < 8 && i * 8 + bit < samples; ++bit) {
            row[(i * 8 + bit) * m_nSampleStep] = (byte & (0x80 >> bit)) ? set : clear;
        }
    }
}

// Copies the pixel bytes among `length` bytes that start at the current
// offset of the current SANE line; padding is skipped.
void PageBuffer::copyLinePart(const SANE_Byte* bytes, size_t length)
{
    if (m_nRowBytes == 0 || m_nLineOffset >= m_nSourcePixelBytes) {
        return;
    }
    const size_t end = std::min(m_nLineOffset + length, m_nSourcePixelBytes);
    unsigned char* row = m_pData + m_nLinesDone * m_nRowBytes + m_nChannel;
    if (m_nDepth == 1) {
        expandBits(row, bytes, m_nLineOffset, end);
        return;
    }
    const size_t sampleBytes = m_nDepth == 16 ? 2 : 1;
    if (sampleBytes == 1 && m_nSampleStep == 1) {
        std::memcpy(row + m_nLineOffset, bytes, end - m_nLineOffset);
        return;
    }
    for (size_t i = m_nLineOffset; i < end; ++i) {
        if (sampleBytes == 1 || i % 2 == kHighByteOfSample) {
            row[i / sampleBytes * m_nSampleStep] = bytes[i - m_nLineOffset];
        }
    }
}
