#include "imvara/imageheader.h"

#include <cstdlib>

namespace imvara {

namespace {

uint32_t be16(const std::vector<uint8_t>& b, size_t i)
{
    return uint32_t(b[i]) << 8 | b[i + 1];
}

uint32_t be32(const std::vector<uint8_t>& b, size_t i)
{
    return be16(b, i) << 16 | be16(b, i + 2);
}

uint32_t le16(const std::vector<uint8_t>& b, size_t i)
{
    return uint32_t(b[i + 1]) << 8 | b[i];
}

int32_t le32(const std::vector<uint8_t>& b, size_t i)
{
    return int32_t(le16(b, i + 2) << 16 | le16(b, i));
}

// Start-of-frame markers: C0 to CF but the Huffman table (C4), the reserved C8 and the arithmetic
// conditioning (CC).
bool isFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

bool jpegHeaderSize(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height)
{
    size_t pos = 2;
    while (pos + 4 <= bytes.size()) {
        // Stray bytes between segments are passed over, as the decoder itself does.
        if (bytes[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const uint8_t marker = bytes[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) {
            return false; // a second image, the end, or a scan before any frame
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2; // markers without a length
            continue;
        }
        const size_t length = be16(bytes, pos + 2);
        if (length < 2 || pos + 2 + length > bytes.size()) {
            return false;
        }
        if (isFrame(marker)) {
            if (length < 8) {
                return false;
            }
            height = be16(bytes, pos + 5);
            width = be16(bytes, pos + 7);
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

bool pngHeaderSize(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height)
{
    // The signature, then the header chunk: length 13, "IHDR", width, height.
    if (bytes.size() < 24 || be32(bytes, 8) != 13 || bytes[12] != 'I' || bytes[13] != 'H' ||
        bytes[14] != 'D' || bytes[15] != 'R') {
        return false;
    }
    width = be32(bytes, 16);
    height = be32(bytes, 20);
    return true;
}

bool bmpHeaderSize(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height)
{
    if (bytes.size() < 26) {
        return false;
    }
    const int32_t infoSize = le32(bytes, 14);
    if (infoSize == 12) {
        // The oldest header keeps its sizes in 16 bits.
        width = le16(bytes, 18);
        height = le16(bytes, 20);
        return true;
    }
    // A negative height means rows top to bottom.
    width = uint64_t(std::llabs(int64_t(le32(bytes, 18))));
    height = uint64_t(std::llabs(int64_t(le32(bytes, 22))));
    return true;
}

} // namespace imvara
