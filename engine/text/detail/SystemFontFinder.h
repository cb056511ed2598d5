#pragma once
// Asks fontconfig for an installed font of a family. Fontconfig always answers with its closest
// match, so the family of the answer is checked: another family counts as not found.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::detail {

std::optional<std::filesystem::path> FindSystemFont(std::string_view family, std::string* error);

} // namespace engine::detail
