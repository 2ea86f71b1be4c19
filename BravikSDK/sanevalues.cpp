#include "sanevalues.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace SaneValues {

void copy(char* buffer, size_t size, const char* text)
{
    if (!buffer || size == 0) {
        return;
    }
    if (!text) {
        buffer[0] = '\0';
        return;
    }
    size_t length = std::strlen(text);
    if (length >= size) {
        // The first byte left out continues a character that began before it:
        // leave out that character's lead and continuation bytes too. Text that
        // is not UTF-8 keeps every byte that fits.
        const auto byteAt = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
        size_t cut = size - 1;
        size_t steps = 0;
        while (cut > 0 && steps < 3 && (byteAt(cut) & 0xC0) == 0x80) {
            --cut;
            ++steps;
        }
        length = steps > 0 && (byteAt(cut) & 0xC0) == 0xC0 ? cut : size - 1;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

long wholeNumber(SANE_Word word, SANE_Value_Type type)
{
    if (type == SANE_TYPE_FIXED) {
        return std::lround(SANE_UNFIX(word));
    }
    return word;
}

bool toWord(const char* text, SANE_Value_Type type, SANE_Word& word)
{
    if (!text) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    if (errno == ERANGE) {
        return false;
    }
    if (type == SANE_TYPE_FIXED) {
        // SANE's fixed point holds -32768 up to just below 32768.
        if (number < -32768 || number > 32767) {
            return false;
        }
        word = static_cast<SANE_Word>(number * (1LL << SANE_FIXED_SCALE_SHIFT));
        return true;
    }
    if (number < INT_MIN || number > INT_MAX) {
        return false;
    }
    word = static_cast<SANE_Word>(number);
    return true;
}

} // namespace SaneValues
