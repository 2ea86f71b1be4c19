#include "imvara/pngchunks.h"

#include <algorithm>
#include <cstring>

namespace imvara {

namespace {

constexpr size_t kSignature = 8;
// Length, type and checksum around every chunk's data.
constexpr size_t kFrame = 12;

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool isKept(const uint8_t* type)
{
    // A capital first letter marks a critical chunk (header, palette, image data, end).
    return (type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0;
}

} // namespace

std::vector<uint8_t> pngPixelChunks(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + std::min(bytes.size(), kSignature));
    size_t pos = kSignature;
    while (pos + kFrame <= bytes.size()) {
        const uint64_t length = be32(&bytes[pos]);
        if (length > bytes.size() - pos - kFrame) {
            break;
        }
        const size_t end = pos + kFrame + size_t(length);
        if (isKept(&bytes[pos + 4])) {
            out.insert(out.end(), bytes.begin() + long(pos), bytes.begin() + long(end));
        }
        pos = end;
    }
    return out;
}

} // namespace imvara
