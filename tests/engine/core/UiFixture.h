#pragma once
// A 1080 x 1920 canvas (one layout unit a pixel) driven by a Runtime with a fixed step, and a
// helper that adds a child with a rectangle.
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace test {

class UiFixture {
public:
    UiFixture() {
        canvas = scene.CreateRoot("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        runtime.SetScreenSize(1080, 1920);
    }

    engine::GameObject* AddBox(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                               engine::Vector2 pivot, engine::Vector2 position, engine::Vector2 size) {
        engine::GameObject* o = parent->AddChild(std::make_unique<engine::GameObject>(name));
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetAnchors(anchor, anchor);
        rt->SetPivot(pivot);
        rt->SetAnchoredPosition(position);
        rt->SetSizeDelta(size);
        return o;
    }

    void Frame(engine::FrameEvents events = {}) { runtime.RunFrame(Step, std::move(events)); }

    static engine::PointerInput Pointer(engine::PointerInput::Kind kind, float x, float y) {
        return {kind, {x, y}, 0};
    }
    // A press, optional moves and a release, all within one frame.
    void Gesture(std::initializer_list<engine::Vector2> points) {
        engine::FrameEvents events;
        auto it = points.begin();
        events.Pointer.push_back(Pointer(engine::PointerInput::Kind::Down, it->x, it->y));
        for (++it; it != points.end(); ++it) events.Pointer.push_back(Pointer(engine::PointerInput::Kind::Move, it->x, it->y));
        auto last = *(points.end() - 1);
        events.Pointer.push_back(Pointer(engine::PointerInput::Kind::Up, last.x, last.y));
        Frame(std::move(events));
    }

    static constexpr float Step = 1.0f / 60;
    engine::Scene scene;
    engine::Runtime runtime{scene};
    engine::GameObject* canvas = nullptr;
};

} // namespace test
