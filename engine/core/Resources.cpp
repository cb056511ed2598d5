/*
 * Turns a resource name into a file path, overrides first, and reads that file as text.
 */
#include "engine/core/Resources.h"

#include "engine/io/FileIO.h"

namespace engine {

std::filesystem::path Resources::PathOf(const std::string& name) {
    if (auto it = overrides.find(name); it != overrides.end()) return it->second;
    // Names are plain resource names; anything that could leave the resources folder is refused.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    // The order decides when several exist: data.xml hides data.txt.
    for (const char* ext : {".xml", ".txt", ".json", ".csv"}) {
        auto p = assets / "resources" / (name + ext);
        if (std::filesystem::exists(p)) return p;
    }
    // An empty path means a refused name, so a missing file still gets a path.
    return assets / "resources" / (name + ".xml");
}

bool Resources::IsInsideAssets(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    // Whole parts are compared, so "a..b/c.png" passes here, though PathOf would refuse it as a
    // name.
    for (const auto& part : relative)
        if (part == "..") return false;
    return true;
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    auto path = PathOf(name);
    if (path.empty()) return std::nullopt;
    return ReadTextFile(path);
}

} // namespace engine
