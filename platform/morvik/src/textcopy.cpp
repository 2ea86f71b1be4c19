#include "textcopy.h"

#include <algorithm>
#include <cstring>

namespace morvik {

std::size_t copyUtf8(char* buffer, std::size_t size, const std::string& text)
{
    if (!buffer || size == 0)
        return 0;
    std::size_t n = std::min(text.size(), size - 1);
    // A cut before a continuation byte (10xxxxxx) would split a character.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

} // namespace morvik
