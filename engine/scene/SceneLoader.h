#pragma once
// Reads a scene file (JSON; the format is described in docs/scene-format.md) into a Scene.
// Objects and components are built first, apart from the scene; then references and event
// bindings are bound by path (so a path may point at an object defined later); then the roots
// join the scene, all of them before any Awake/OnEnable runs. An error names the file, the JSON
// pointer of the faulty value and the fault; on an error the scene is left as it was.
// Component types come from a ComponentRegistry (the process-wide one unless told otherwise).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class Scene;
class ComponentRegistry;

class SceneLoader {
public:
    SceneLoader();
    explicit SceneLoader(const ComponentRegistry& registry);

    // Returns the error text, or nothing when the scene was read.
    std::optional<std::string> Load(Scene& scene, const std::string& jsonText, const std::string& sourceName) const;
    std::optional<std::string> LoadFile(Scene& scene, const std::filesystem::path& file) const;

    // Deeper nesting of objects is refused (it would only come from a damaged or hostile file).
    static constexpr int MaxDepth = 200;
    // So are more objects than this, template copies counted (a real scene has a few hundred);
    // they are counted before any is built.
    static constexpr size_t MaxObjects = 100'000;

private:
    const ComponentRegistry& registry;
};

// Shorthands with the process-wide registry.
std::optional<std::string> LoadScene(Scene& scene, const std::string& jsonText, const std::string& sourceName);
std::optional<std::string> LoadSceneFile(Scene& scene, const std::filesystem::path& file);

} // namespace engine
