// The window backend drives frames and draws through the Renderer; SDL's dummy video driver
// stands in for a display.
#include <gmock/gmock.h>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

class Recorder final : public ComponentBase<Recorder, Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Recorder"; }
    void Update() override {
        ++updates;
        if (Input::GetKeyDown(KeyCode::Escape)) ++escapes;
    }
    void OnApplicationFocus(bool hasFocus) override {
        if (!hasFocus) ++focusLosses;
    }
    int updates = 0, escapes = 0, focusLosses = 0;
};

void PushKey(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    SDL_PushEvent(&e);
}

TEST(WindowBackendTest, RunsFramesTranslatesKeysAndSaysFocusLostBeforeQuitting) {
    SdlPlatform platform;
    std::string error;
    if (!platform.Open({320, 480, "test"}, &error)) GTEST_SKIP() << "no display: " << error;

    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* recorder = root->AddComponent<Recorder>();
    root->AddComponent<Image>();
    Runtime runtime(scene);

    int frames = 0;
    int result = platform.Run(runtime, [&] {
        ++frames;
        if (frames == 2) PushKey(SDL_SCANCODE_ESCAPE);
        if (frames == 4) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return frames < 10;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(frames, 4) << "the quit event ends the loop";
    EXPECT_EQ(recorder->escapes, 1);
    EXPECT_EQ(recorder->focusLosses, 1);
    EXPECT_EQ(platform.renderer()->stats().Graphics, 1);
}

TEST(WindowBackendTest, LanguageCodesMapToEnglishNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"}, {"en_GB", "English"}, {"ru-RU", "Russian"}, {"RU", "Russian"}, {"de", "German"},
        {"pt_BR", "Portuguese"}, {"uk", "Ukrainian"}, {"zh-Hans", "Chinese"}, {"xx", "Unknown"}, {"", "Unknown"},
    };
    for (auto [code, name] : cases) EXPECT_EQ(SdlPlatform::LanguageNameForCode(code), name) << code;
}

} // namespace
} // namespace engine
