/*
 * Loads a scalable font file, shapes text with it and draws its glyphs as coverage bitmaps. Load
 * opens the same bytes as two FreeType faces. The shaping face stays at one fixed size behind
 * HarfBuzz and gives advances that do not depend on the screen, while the raster face changes size
 * as Rasterise asks. Keeping them apart means that drawing at a new size cannot disturb shaping.
 * Load returns either a font that is fully set up or null.
 */
#include "engine/text/detail/Font.h"

#include <algorithm>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

namespace engine::detail {
namespace {

// Used for shaping and drawing alike, so unhinted advances go with unhinted outlines.
constexpr FT_Int32 LoadFlags = FT_LOAD_NO_HINTING;

std::string FreeTypeMessage(FT_Error code) {
    const char* text = FT_Error_String(code);
    return text ? text : "FreeType error " + std::to_string(code);
}

} // namespace

struct Font::Handles {
    std::vector<FT_Byte> fileBytes; // FreeType reads the faces from here for their whole life
    FT_Library library = nullptr;
    FT_Face shapingFace = nullptr;
    FT_Face rasterFace = nullptr;
    hb_font_t* shapingFont = nullptr;

    // Runs after a half-finished Load too, hence the null checks. Faces go before the library, and
    // fileBytes, being a member, is freed only after this body, when no face reads it any more.
    ~Handles() {
        if (shapingFont) hb_font_destroy(shapingFont); // releases shapingFace too
        else if (shapingFace) FT_Done_Face(shapingFace);
        if (rasterFace) FT_Done_Face(rasterFace);
        if (library) FT_Done_FreeType(library);
    }

    bool OpenFace(FT_Face* face, std::string* error) {
        const FT_Error code = FT_New_Memory_Face(library, fileBytes.data(), static_cast<FT_Long>(fileBytes.size()), 0, face);
        if (code != 0) {
            *face = nullptr;
            *error = FreeTypeMessage(code);
            return false;
        }
        return true;
    }
};

Font::Font() : handles(std::make_unique<Handles>()) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<Font> {
        if (error) *error = "cannot use font " + file.string() + ": " + reason;
        return nullptr;
    };
    std::ifstream stream(file, std::ios::binary | std::ios::ate);
    if (!stream) return fail("the file cannot be opened");
    // The stream was opened at its end, so this position is the file size; a failed tellg gives -1
    // and is refused below along with an empty file.
    const std::streamoff size = stream.tellg();
    if (size <= 0) return fail("the file is empty");
    std::unique_ptr<Font> font(new Font());
    Handles& h = *font->handles;
    h.fileBytes.resize(static_cast<size_t>(size));
    stream.seekg(0);
    if (!stream.read(reinterpret_cast<char*>(h.fileBytes.data()), size)) return fail("the file cannot be read");
    if (FT_Init_FreeType(&h.library) != 0) {
        h.library = nullptr;
        return fail("FreeType does not start");
    }
    std::string reason;
    if (!h.OpenFace(&h.shapingFace, &reason) || !h.OpenFace(&h.rasterFace, &reason)) return fail(reason);
    if (!FT_IS_SCALABLE(h.shapingFace)) return fail("not a scalable font");
    if (FT_Select_Charmap(h.shapingFace, FT_ENCODING_UNICODE) != 0 ||
        FT_Select_Charmap(h.rasterFace, FT_ENCODING_UNICODE) != 0)
        return fail("no Unicode character map");
    const int unitsPerEm = h.shapingFace->units_per_EM;
    if (unitsPerEm <= 0) return fail("no units per em");
    // One pixel per font unit: HarfBuzz then reports font units * 64 without any rounding.
    if (FT_Set_Char_Size(h.shapingFace, 0, static_cast<FT_F26Dot6>(unitsPerEm) * 64, 72, 72) != 0)
        return fail("the size cannot be set");
    h.shapingFont = hb_ft_font_create_referenced(h.shapingFace);
    FT_Done_Face(h.shapingFace); // the HarfBuzz font holds its own reference now
    hb_ft_font_set_load_flags(h.shapingFont, LoadFlags);
    hb_ft_font_changed(h.shapingFont);

    font->unitsPerEm = unitsPerEm;
    font->ascender = h.shapingFace->ascender;
    font->descender = h.shapingFace->descender;
    // Falls back from the font's own value to ascender minus descender (800 - -200 = 1000, the
    // descender being negative below the baseline), then to the em, so the line height ends up
    // positive.
    font->lineHeight = h.shapingFace->height > 0 ? h.shapingFace->height : font->ascender - font->descender;
    if (font->lineHeight <= 0) font->lineHeight = unitsPerEm;
    font->familyName = h.shapingFace->family_name ? h.shapingFace->family_name : "";
    return font;
}

std::vector<ShapedGlyph> Font::Shape(std::string_view utf8) const {
    hb_buffer_t* buffer = hb_buffer_create();
    // Cluster values come back as byte offsets into utf8, which GroupClusters uses to find each
    // cluster's text.
    hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
    hb_buffer_guess_segment_properties(buffer);
    // Lines are laid out left to right; clusters then stay in text order for line breaking.
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    static const hb_feature_t kerning{HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(handles->shapingFont, buffer, &kerning, 1);

    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // infos and positions point into the buffer, so their contents are copied before it is
    // destroyed. After shaping, codepoint holds a glyph id, not a character.
    std::vector<ShapedGlyph> glyphs(count);
    for (unsigned int i = 0; i < count; ++i) {
        glyphs[i] = ShapedGlyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                                positions[i].x_offset, positions[i].y_offset};
    }
    hb_buffer_destroy(buffer);
    return glyphs;
}

bool Font::Rasterise(uint32_t glyphId, int32_t pixelSize26_6, RasterGlyph* glyph) {
    FT_Face face = handles->rasterFace;
    if (pixelSize26_6 != rasterSize26_6) {
        if (FT_Set_Char_Size(face, 0, pixelSize26_6, 72, 72) != 0) return false;
        // Remembered only once FreeType accepts it, so a refused size is tried again instead of
        // being taken as set.
        rasterSize26_6 = pixelSize26_6;
    }
    if (FT_Load_Glyph(face, glyphId, LoadFlags) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
    // The output is written only after the last failure check, so on false the caller's glyph is
    // untouched.
    glyph->Width = static_cast<int>(bitmap.width);
    glyph->Height = static_cast<int>(bitmap.rows);
    glyph->Left = face->glyph->bitmap_left;
    glyph->Top = face->glyph->bitmap_top;
    glyph->Coverage.resize(static_cast<size_t>(glyph->Width) * glyph->Height);
    for (int row = 0; row < glyph->Height; ++row) {
        // Rows are packed top first, without the padding that pitch may include. A negative pitch
        // is read as bottom row first in memory, so with 3 rows the top one lies 2 * -pitch bytes
        // in.
        const unsigned char* source = bitmap.pitch >= 0
            ? bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch
            : bitmap.buffer + static_cast<ptrdiff_t>(glyph->Height - 1 - row) * -bitmap.pitch;
        std::copy(source, source + glyph->Width, glyph->Coverage.begin() + static_cast<ptrdiff_t>(row) * glyph->Width);
    }
    return true;
}

uint32_t Font::GlyphFor(char32_t character) const {
    hb_codepoint_t glyph = 0;
    // A character the font does not map gives 0, the .notdef glyph.
    return hb_font_get_nominal_glyph(handles->shapingFont, character, &glyph) ? glyph : 0;
}

} // namespace engine::detail
