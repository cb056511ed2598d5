/*
 * Looks up a font file for a family name through fontconfig, or reports failure at once in the
 * browser build. The native path builds a pattern for a regular, upright face, lets fontconfig
 * pick its best match, and accepts that only if one of its family names equals the requested one.
 * The configuration and both patterns belong to the call and are released on the way out.
 */
#include "engine/text/detail/SystemFontFinder.h"

#include <strings.h>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace engine::detail {

#ifdef __EMSCRIPTEN__
// A page cannot list the fonts of the machine it runs on: the game's own font is all there is.
std::optional<std::filesystem::path> FindSystemFont(std::string_view family, std::string* error) {
    if (error) *error = "no installed font of the family \"" + std::string(family) + "\" in the browser";
    return std::nullopt;
}
#else
namespace {

// True when any of the pattern's family names (it may list several) is `family`.
bool HasFamily(FcPattern* pattern, const std::string& family) {
    FcChar8* name = nullptr;
    for (int index = 0; FcPatternGetString(pattern, FC_FAMILY, index, &name) == FcResultMatch; ++index) {
        // The comparison ignores ASCII case, so "dejavu sans" accepts "DejaVu Sans".
        if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
    }
    return false;
}

} // namespace

std::optional<std::filesystem::path> FindSystemFont(std::string_view family, std::string* error) {
    // A string_view need not end in a null, which the C calls here rely on.
    const std::string wanted(family);
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        if (error) *error = "fontconfig cannot load its configuration";
        return std::nullopt;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by them.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);

    std::optional<std::filesystem::path> found;
    FcChar8* file = nullptr;
    if (match && HasFamily(match, wanted) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        found = std::filesystem::path(reinterpret_cast<const char*>(file));
    else if (error)
        *error = "no installed font of the family \"" + wanted + "\"";

    // The file name belongs to the match, so it had to be copied into the path before this.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}
#endif

} // namespace engine::detail
