#pragma once

#include <cstdint>
#include <vector>

namespace imvara {

// The picture size that a JPEG, PNG or BMP file's header states, read without decoding anything, so
// that a file claiming more pixels than the library takes is refused before its decoder allocates
// them. False when the header is damaged or cut short.
bool jpegHeaderSize(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height);
bool pngHeaderSize(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height);
bool bmpHeaderSize(const std::vector<uint8_t>& bytes, uint64_t& width, uint64_t& height);

} // namespace imvara
