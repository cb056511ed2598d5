// Scene files come from outside: any bytes must give a scene or an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        engine::RegisterEngineComponents();
        return true;
    }();
    (void)registered;
    engine::Scene scene;
    engine::LoadScene(scene, std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    return 0;
}
