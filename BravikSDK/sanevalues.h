#pragma once

#include <sane/sane.h>

#include <cstddef>

// Conversions between the library's C interface and SANE's option values.
namespace SaneValues {

// Copies `text` into a caller's buffer of `size` bytes, NUL included. A text
// that does not fit is cut before the character that would not fit, so a
// UTF-8 name never ends in half a character. A null text copies as empty.
void copy(char* buffer, size_t size, const char* text);

// A SANE word as the whole number the program works with: fixed-point values
// are rounded, integers pass unchanged.
long wholeNumber(SANE_Word word, SANE_Value_Type type);

// The leading whole number of `text` (0 when it has none) as a SANE word of
// the option's type; false when the number does not fit that type.
bool toWord(const char* text, SANE_Value_Type type, SANE_Word& word);

} // namespace SaneValues
