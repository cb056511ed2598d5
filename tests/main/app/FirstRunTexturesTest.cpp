// The first run as a window draws it (every frame drawn, no frame waiting for a picture): the
// opening comic's pictures have their textures before they show, so no frame of the comic
// uploads a picture's pixels; drawn in parts as well, as the software window draws only what
// changed (with its textures made ahead and spare textures reused), each frame has the pixels of
// the frame drawn whole. Before each frame the test waits until no picture is still being
// decoded, so the frames do not depend on how fast the decoder thread is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "RelayApp.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Runtime.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PictureCache.h"
#include "engine/render/detail/TextureCache.h"
#include "game/comics/Comics.h"

namespace {

namespace fs = std::filesystem;

const char* const OpeningPictures[] = {"art/comics/comics_1_1.png", "art/comics/comics_1_2.png",
                                       "art/comics/comics_1_3.png", "art/comics/comics_1_4.png"};

class FirstRunTexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() / ("relay-first-run-textures-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
        engine::PictureCache::Instance().SetWaitsForPending(false);
    }
    void TearDown() override {
        engine::PictureCache::Instance().SetWaitsForPending(true);
        fs::remove_all(data);
    }
    static void UntilDecoded() {
        auto& cache = engine::PictureCache::Instance();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (const char* path : OpeningPictures)
            while (cache.IsPending(path) && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The picture stands across the middle of the upright screen: most of that row is not black.
    static bool PictureShows(engine::OffscreenTarget& target) {
        int coloured = 0;
        for (int x = 0; x < target.width(); ++x) {
            engine::Color32 c = target.PixelAt(x, target.height() / 2);
            coloured += c.r + c.g + c.b > 30;
        }
        return coloured > target.width() / 2;
    }

    fs::path data;
};

TEST_F(FirstRunTexturesTest, NoFrameOfTheOpeningComicUploadsAPicture) {
    relay::AppOptions options;
    options.Headless = true;
    options.Assets = std::getenv("RELAY_ASSETS");
    options.DataDir = data.string();
    options.Language = "German"; // not in the story: the language panel comes first
    options.Width = 270;
    options.Height = 480;
    options.HasSize = true;
    relay::RelayApp app(options);
    ASSERT_EQ(app.Start(), "");
    engine::OffscreenTarget target, parts;
    ASSERT_TRUE(target.Create(options.Width, options.Height, nullptr));
    ASSERT_TRUE(parts.Create(options.Width, options.Height, nullptr));
    parts.renderer().SetRedrawsDamage(true);
    int framesInParts = 0, framesDiffering = 0;
    app.runtime().SetDrawCallback([&](engine::Scene& scene) {
        target.Draw(scene, {0, 0, 0, 1});
        if (!parts.renderer().DrawIfChanged(scene, {0, 0, 0, 1}) || !parts.renderer().drewPart()) return;
        ++framesInParts;
        if (parts.ReadPixels().Pixels != target.ReadPixels().Pixels && framesDiffering++ == 0)
            ADD_FAILURE() << "frame " << engine::Time::frameCount() << " drawn in parts differs from it drawn whole";
    });
    ASSERT_EQ(app.RunFirstFrame(1 / 60.0f), "");

    int comicFrames = 0;
    auto run = [&](int frames, engine::FrameEvents events = {}) {
        for (int i = 0; i < frames; ++i) {
            UntilDecoded();
            app.runtime().RunFrame(1 / 60.0f, i == 0 ? std::move(events) : engine::FrameEvents{});
            if (!game::Comics::IsComicsVisible) continue;
            ++comicFrames;
            EXPECT_LT(target.renderer().stats().UploadedBytes, engine::detail::TextureCache::StreamedBytes)
                << "comic frame " << comicFrames;
        }
    };
    run(60); // the language panel
    engine::FrameEvents click;
    click.Clicks.push_back(engine::Ref<engine::GameObject>(app.FindNamedObject("EnglishLanguage")));
    run(90, std::move(click)); // the first page fades in and holds
    EXPECT_TRUE(PictureShows(target)) << "page 1";
    for (int page = 2; page <= 4; ++page) {
        engine::FrameEvents turn;
        turn.KeysDown.push_back(engine::KeyCode::Right);
        run(90, std::move(turn)); // through black to the next page, which holds
        ASSERT_TRUE(game::Comics::IsComicsVisible);
        EXPECT_TRUE(PictureShows(target)) << "page " << page;
    }
    EXPECT_GT(comicFrames, 300);
    EXPECT_GT(framesInParts, 0) << "some frames were drawn in parts";
    EXPECT_EQ(framesDiffering, 0);
    app.Stop();
}

} // namespace
