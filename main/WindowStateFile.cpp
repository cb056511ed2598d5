/*
 * Turns a window placement into a small JSON file and back. Reading checks every value before the
 * caller gets a placement, so one bad field rejects the whole file rather than giving a
 * half-filled result. Writing leaves out the position when there is none, which reading accepts.
 */
#include "WindowStateFile.h"

#include <nlohmann/json.hpp>

#include "engine/io/FileIO.h"

namespace relay {

namespace {
// Sizes outside these bounds are not a window anyone left behind.
constexpr int SmallestSide = 100;
constexpr int LargestSide = 16384;
// Used for both signs, since a screen to the left of or above the main one has negative
// coordinates.
constexpr int FarthestPlace = 100000;

// The range is checked on the wide value before it is narrowed to int, and `out` is untouched on
// failure. For a width, 99 is refused and 100 accepted; 800.0 is refused because JSON reads it as
// a float.
bool ReadInt(const nlohmann::json& j, const char* key, int min, int max, int& out) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    long long v = j[key].get<long long>();
    if (v < min || v > max) return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadBool(const nlohmann::json& j, const char* key, bool& out) {
    if (!j.contains(key)) return true; // optional: false when left out
    if (!j[key].is_boolean()) return false;
    out = j[key].get<bool>();
    return true;
}
} // namespace

WindowStateFile::WindowStateFile(std::filesystem::path dataFolder) : file(std::move(dataFolder) / "window.json") {}

std::optional<engine::WindowPlacement> WindowStateFile::Read(std::string* error) const {
    std::error_code ec;
    // A failed check counts as a missing file, so it gives no error text.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    // A few dozen bytes when the app wrote it; a pipe or a huge file is not ours.
    engine::BoundedRead read = engine::ReadRegularFile(file, 64 << 10);
    const std::optional<std::string>& text = read.Bytes;
    auto damaged = [&](const std::string& why) -> std::optional<engine::WindowPlacement> {
        if (error) *error = file.string() + ": " + why + "; the window opens at its default size";
        return std::nullopt;
    };
    if (!text) return damaged(read.Error.empty() ? "cannot be read" : read.Error);
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return damaged("not a JSON object");
    engine::WindowPlacement p;
    if (!ReadInt(j, "width", SmallestSide, LargestSide, p.Width) ||
        !ReadInt(j, "height", SmallestSide, LargestSide, p.Height))
        return damaged("width and height must be whole numbers from 100 to 16384");
    // One coordinate without the other counts as damage: with only x present, reading y fails.
    if (j.contains("x") || j.contains("y")) {
        if (!ReadInt(j, "x", -FarthestPlace, FarthestPlace, p.X) || !ReadInt(j, "y", -FarthestPlace, FarthestPlace, p.Y))
            return damaged("x and y must be whole numbers");
        p.HasPosition = true;
    }
    if (!ReadBool(j, "maximized", p.Maximized) || !ReadBool(j, "fullscreen", p.Fullscreen))
        return damaged("maximized and fullscreen must be true or false");
    return p;
}

std::string WindowStateFile::Write(const engine::WindowPlacement& p) const {
    nlohmann::json j = {{"width", p.Width}, {"height", p.Height}, {"maximized", p.Maximized},
                        {"fullscreen", p.Fullscreen}};
    if (p.HasPosition) {
        j["x"] = p.X;
        j["y"] = p.Y;
    }
    engine::WriteResult result = engine::WriteFileAtomically(file, j.dump(2) + "\n");
    return result.Ok ? std::string() : file.string() + ": " + result.Error;
}

} // namespace relay
