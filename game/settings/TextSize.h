#pragma once
// The player's text size, in three steps (normal, large, larger: every label's font size times
// 1, 1.12 or 1.25), kept in "text_size.txt" in the data folder apart from the save: one word,
// "normal", "large" or "larger", written atomically when it changes. A missing, damaged or
// unknown file is the normal size.
#include <filesystem>

namespace game {

class TextSize {
public:
    static constexpr const char* FileName = "text_size.txt";
    static constexpr int Steps = 3;
    static constexpr float Scales[Steps] = {1.0f, 1.12f, 1.25f};

    explicit TextSize(std::filesystem::path folder) : folder(std::move(folder)) {}

    // Reads the file and applies its size to every label.
    void Load();
    // The next step (after the largest: normal again), applied and kept.
    void Next();
    // Applies step `value` (0 to Steps - 1) without keeping it (the layout tests go through all).
    void Apply(int value);
    int Step() const { return step; }
    // The term of the step's name (Common/id_text_size_1 ...).
    const char* NameTerm() const;

    std::filesystem::path Path() const { return folder / FileName; }

private:
    std::filesystem::path folder;
    int step = 0;
};

} // namespace game
