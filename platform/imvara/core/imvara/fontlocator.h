#pragma once

#include <string>

namespace imvara {

struct FontFace
{
    std::string file;
    int index = 0; // face within a font collection
};

// A scalable font installed on the system that covers every character of the
// UTF-8 text, as fontconfig ranks them for it. False when none does.
bool findFontCovering(const std::string& text, FontFace& face);

// The font fontconfig gives for a family name. False when it gives none.
bool findFontFamily(const std::string& family, FontFace& face);

} // namespace imvara
