#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imvara {

// Writes the bytes to path through a new file of an unguessable name in the
// same folder, flushed to disk and then renamed, so the path never holds a
// half-written file. An existing file at path is replaced only when overwrite
// is true; otherwise it stays untouched and the write fails. On failure no
// temporary file is left behind.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, bool overwrite);

} // namespace imvara
