#pragma once

#include <cstddef>
#include <string>

namespace morvik {

// Copies text into a caller's buffer of size bytes: always NUL-terminated, and
// when it must be cut, cut before a UTF-8 character rather than inside it.
// Returns the number of bytes copied (without the NUL).
std::size_t copyUtf8(char* buffer, std::size_t size, const std::string& text);

} // namespace morvik
