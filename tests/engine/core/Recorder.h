#pragma once
// Test behaviours: Recorder writes each lifecycle call to a shared log ("a.Start"); an optional
// action runs inside its Update, for tests that change the tree during a walk.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace test {

using Log = std::vector<std::string>;

class Recorder final : public engine::ComponentBase<Recorder, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Recorder"; }
    Recorder(std::string name, Log* log) : label(std::move(name)), log(log) {}

    std::function<void()> onUpdate;

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void OnDisable() override { Write("OnDisable"); }
    void Start() override { Write("Start"); }
    void Update() override {
        Write("Update");
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* what) { log->push_back(label + "." + what); }
    std::string label;
    Log* log;
};

// A finished object named `name` with a Recorder of the same name.
inline std::unique_ptr<engine::GameObject> Recorded(const std::string& name, Log& log) {
    auto object = std::make_unique<engine::GameObject>(name);
    object->AddComponent<Recorder>(name, &log);
    return object;
}

} // namespace test
