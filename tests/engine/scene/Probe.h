/*
 * Gives the loader something to fill in, refer to and bind events to. Describe ties the fields to
 * their JSON keys and offers Ping as a handler, while pings and awakes stay out of it and only
 * count calls. RegisterTestComponents must run before a scene that names Probe is loaded.
 */
#pragma once
// A test component with one field of every kind the scene format knows, and a handler.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/ColorGradient.h"
#include "engine/ui/Image.h"

namespace test {

class Probe final : public engine::ComponentBase<Probe, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Probe"; }

    bool flag = false;
    int count = 0;
    float weight = 0;
    std::string label;
    engine::Vector2 size2;
    engine::Vector3 position3;
    engine::Vector4 border4;
    engine::Color tint;
    engine::ColorGradient gradient;
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> other;
    engine::Ref<engine::Image> image;
    engine::Event onPing;
    int pings = 0;
    int awakes = 0;

    void Awake() override { ++awakes; }
    void Describe(engine::FieldVisitor& v) override {
        // Lets the base class describe its own settings too.
        Behaviour::Describe(v);
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("weight", weight);
        v.Field("label", label);
        v.Field("size2", size2);
        v.Field("position3", position3);
        v.Field("border4", border4);
        v.Field("tint", tint);
        v.Field("gradient", gradient);
        v.Reference("target", target);
        v.Reference("other", other);
        v.Reference("image", image);
        v.EventField("onPing", onPing);
        // The handler captures this, so it may be called only while the probe lives.
        v.Method("Ping", [this] { ++pings; });
    }
};

// Called by several tests in one process, so registering again has to be harmless.
inline void RegisterTestComponents() {
    engine::RegisterEngineComponents();
    engine::ComponentRegistry::Instance().Register<Probe>();
}

} // namespace test
