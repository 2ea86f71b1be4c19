/*
 * Turns a four-character code back into text, lowest byte first, leaving out spaces and NUL bytes.
 */
#include "cameratypes.h"

namespace morvik {

std::string fourccName(uint32_t fourcc)
{
    std::string name;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((fourcc >> shift) & 0xff);
        if (c != ' ' && c != '\0')
            name += c;
    }
    return name;
}

} // namespace morvik
