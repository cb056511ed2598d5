/*
 * Load and Next both go through Apply, so the current step and the scale of the labels stay in
 * agreement. Only Next writes the file.
 */
#include "game/settings/TextSize.h"

#include <optional>
#include <string>

#include "engine/io/FileIO.h"
#include "engine/ui/Text.h"

namespace game {

namespace {
// The step is the index into Words, Terms and Scales alike, so their order must match. A renamed
// word makes files kept earlier read as normal.
constexpr const char* Words[TextSize::Steps] = {"normal", "large", "larger"};
constexpr const char* Terms[TextSize::Steps] = {"Common/id_text_size_1", "Common/id_text_size_2", "Common/id_text_size_3"};
// Far above one word; a larger file is none of ours and is not read.
constexpr std::uintmax_t MaxFileSize = 4096;
} // namespace

void TextSize::Load() {
    int read = 0;
    std::error_code error;
    // The error code form does not throw when the file is missing.
    std::uintmax_t size = std::filesystem::file_size(Path(), error);
    if (!error && size <= MaxFileSize)
        if (std::optional<std::string> text = engine::ReadTextFile(Path())) {
            // Without a line break the whole text is taken.
            std::string word = text->substr(0, text->find_first_of("\r\n"));
            for (int i = 0; i < Steps; ++i)
                if (word == Words[i]) read = i;
        }
    Apply(read);
}

void TextSize::Apply(int value) {
    step = value >= 0 && value < Steps ? value : 0;
    engine::Text::SetSizeScale(Scales[step]);
}

void TextSize::Next() {
    Apply((step + 1) % Steps);
    engine::WriteFileAtomically(Path(), std::string(Words[step]) + "\n");
}

const char* TextSize::NameTerm() const { return Terms[step]; }

} // namespace game
