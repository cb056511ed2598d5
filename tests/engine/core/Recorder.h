#pragma once
// Test behaviours: Recorder writes each lifecycle call to a shared log ("a.Start"); an optional
// action runs inside its Update (or its OnDestroy), for tests that change the tree during a
// walk; LateUpdate is logged only when asked for.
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
    std::function<void()> onDestroy;
    bool recordLateUpdate = false;

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void OnDisable() override { Write("OnDisable"); }
    void Start() override { Write("Start"); }
    void Update() override {
        Write("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override {
        if (recordLateUpdate) Write("LateUpdate");
    }
    void OnDestroy() override {
        Write("OnDestroy");
        if (onDestroy) onDestroy();
    }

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
