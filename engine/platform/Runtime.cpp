/*
 * Carries one batch of platform events and a time step through the scene in a fixed sequence, so
 * that behaviours update on input already applied and drawing sees graphics already rebuilt.
 * Pointer positions arrive in pixels and reach the router in canvas units. The quit and focus
 * flags outlive the frame; the costs and the rebuild count describe the latest one.
 */
#include "engine/platform/Runtime.h"

#include <algorithm>
#include <chrono>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdater.h"

namespace engine {

Runtime::Runtime(Scene& scene) : sceneRef(scene) {}

// Only the roots are searched, not their children. With several canvases the first in root order
// wins; null means that no root has one.
Canvas* Runtime::mainCanvas() const {
    for (auto& r : sceneRef.Roots())
        if (auto* c = r->GetComponent<Canvas>()) return c;
    return nullptr;
}

void Runtime::SetScreenSize(int pixelWidth, int pixelHeight) {
    width = pixelWidth;
    height = pixelHeight;
    for (auto& r : sceneRef.Roots())
        if (auto* c = r->GetComponent<Canvas>()) c->SetScreenSize(pixelWidth, pixelHeight);
}

void Runtime::NotifyFocus(bool hasFocus) {
    // The flag changes before the broadcast, so a behaviour that asks for hasFocus() while
    // handling it gets the new value.
    focused = hasFocus;
    sceneRef.BroadcastApplicationFocus(hasFocus);
}

void Runtime::ApplyPlatformEvents(const FrameEvents& events) {
    if (events.Quit) quit = true;
    // The canvases learn the new size here, before RoutePointer asks for the scale factor.
    if (events.Resize) SetScreenSize(events.Resize->first, events.Resize->second);
    for (bool gained : events.FocusChanges) NotifyFocus(gained);
    for (KeyCode key : events.KeysDown) Input::PressKey(key);
    // A key or a press is likely to make a sound: a resting sound device opens now, so the
    // sound (a button's, on the release) need not wait for it.
    bool pressed = std::any_of(events.Pointer.begin(), events.Pointer.end(),
                               [](const PointerInput& p) { return p.kind == PointerInput::Kind::Down; });
    if (pressed || !events.KeysDown.empty()) AudioSystem::Instance().Wake();
}

void Runtime::RoutePointer(const FrameEvents& events) {
    Canvas* canvas = mainCanvas();
    float scale = canvas ? canvas->scaleFactor() : 1;
    for (PointerInput input : events.Pointer) {
        // At a scale factor of 2, a press at pixel (300, 800) is routed as (150, 400). `input` is
        // a copy, so the events themselves stay in pixels.
        input.screenPosition = input.screenPosition * (1 / scale);
        Input::SetPointer(input.screenPosition, input.kind == PointerInput::Kind::Down ||
                                                    (input.kind != PointerInput::Kind::Up && router.isPressed()));
        router.Queue(input);
    }
    router.Process(sceneRef);
    for (const auto& target : events.Clicks)
        if (target) router.ClickOn(target.Get());
}

bool Runtime::RunFrame(float deltaSeconds, FrameEvents events) {
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); };
    Clock::time_point start = Clock::now();
    Time::Advance(deltaSeconds);
    Application::SetSecondsUntilDue(0);
    AudioSystem::Instance().Update();
    sceneRef.BeginFrame();
    ApplyPlatformEvents(events);
    RoutePointer(events);
    sceneRef.RunStartAndUpdate();
    sceneRef.RunLateUpdate();
    sceneRef.FlushDestroyed();
    Clock::time_point updated = Clock::now();
    rebuilt = CanvasUpdater::RebuildGraphics(sceneRef);
    Clock::time_point rebuiltAt = Clock::now();
    if (drawScene) drawScene(sceneRef);
    Input::EndFrame();
    cost = {seconds(start, updated), seconds(updated, rebuiltAt), seconds(rebuiltAt, Clock::now())};
    // The frame that brings the quit still runs to its end, drawing included. The flag is not
    // cleared, so later calls return false too.
    return !quit;
}

} // namespace engine
