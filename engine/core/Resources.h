#pragma once
// Text resources by name from the assets folder: "data" is resources/data.xml (or .txt/.json).
// A name can be pointed at another file (authors' --story and --terms options).
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Resources {
public:
    static void SetAssetsFolder(std::filesystem::path folder) { assets = std::move(folder); }
    static const std::filesystem::path& assetsFolder() { return assets; }
    static void Override(const std::string& name, std::filesystem::path file) { overrides[name] = std::move(file); }
    static void ClearOverrides() { overrides.clear(); }

    // The file a resource name resolves to (whether or not it exists).
    static std::filesystem::path PathOf(const std::string& name);
    static std::optional<std::string> LoadText(const std::string& name);
    // Whether a path named by a scene (a picture, a sound) stays inside the asset folder: relative,
    // with no ".." part. Scene files come from outside the code, so others are refused.
    static bool IsInsideAssets(const std::filesystem::path& relative);

private:
    static inline std::filesystem::path assets = "assets";
    static inline std::map<std::string, std::filesystem::path> overrides;
};

} // namespace engine
