#pragma once

#include <cstdint>
#include <vector>

namespace imvara {

// A PNG file with only the chunks that make its pixels: the critical ones and the transparency chunk.
// Texts, profiles and the like are dropped before the decoder sees them, because libpng allocates
// the length such a chunk states before reading it: a 60-byte file could claim 2 GB. A chunk whose
// length runs past the end of the file ends the copy there, so the decoder finds the file cut short.
std::vector<uint8_t> pngPixelChunks(const std::vector<uint8_t>& bytes);

} // namespace imvara
