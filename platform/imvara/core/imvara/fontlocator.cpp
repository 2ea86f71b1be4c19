/*
 * Finds installed scalable font files through fontconfig, either one covering all characters of a
 * text or the best match for a family name. Every fontconfig object made here is held in a
 * unique_ptr whose deleter calls its destroy function, so each early return frees it. Both
 * searches build a pattern, let the configuration and defaults fill it in, and pass the chosen
 * font's pattern to faceOf, which copies out the file path and collection index.
 */
#include "imvara/fontlocator.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace imvara {

namespace {

struct PatternDeleter
{
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct CharSetDeleter
{
    void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};
struct FontSetDeleter
{
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using CharSet = std::unique_ptr<FcCharSet, CharSetDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

bool faceOf(FcPattern* font, FontFace& face)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    int index = 0;
    // A missing index means the first face of the file.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    // The string belongs to the font pattern, so it is copied into the std::string before that
    // pattern is destroyed.
    face.file = reinterpret_cast<const char*>(file);
    face.index = index;
    return true;
}

bool isScalable(FcPattern* font)
{
    FcBool scalable = FcFalse;
    return FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

} // namespace

bool findFontCovering(const std::string& text, FontFace& face)
{
    if (!FcInit())
        return false;
    CharSet wanted(FcCharSetCreate());
    if (!wanted)
        return false;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text.data());
    int left = int(text.size());
    while (left > 0) {
        FcChar32 character = 0;
        const int used = FcUtf8ToUcs4(bytes, &character, left);
        // Text that is not valid UTF-8 stops the search with false rather than matching only part
        // of it.
        if (used <= 0)
            return false;
        // Spaces and line breaks need no glyph of their own.
        if (character > 0x20)
            FcCharSetAddChar(wanted.get(), character);
        bytes += used;
        left -= used;
    }

    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return false;
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    // With trimming off, FcFontSort lists fonts in fontconfig's order of preference; the loop
    // below takes the first scalable one whose own charset holds every wanted character.
    FontSet fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!fonts)
        return false;
    for (int k = 0; k < fonts->nfont; ++k) {
        FcPattern* font = fonts->fonts[k];
        FcCharSet* covered = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &covered) != FcResultMatch || !covered)
            continue;
        if (isScalable(font) && FcCharSetIsSubset(wanted.get(), covered) && faceOf(font, face))
            return true;
    }
    return false;
}

bool findFontFamily(const std::string& family, FontFace& face)
{
    if (!FcInit())
        return false;
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    return match && result == FcResultMatch && faceOf(match.get(), face);
}

} // namespace imvara
