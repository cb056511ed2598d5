// Pictures decoded by the worker thread: every request answered exactly once, on the main
// thread's terms, and the cache's view of pending, ready and released pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "RenderScene.h"
#include "engine/render/PictureDecoder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Decodes real PNG files on the worker thread and checks what comes back. One test drives a
// PictureDecoder of its own; the others go through the shared PictureCache, with requests followed
// by polling, a waiting Get or a Release. The files are written once for the whole suite, while
// the cache's folder and waiting mode are set for each test and put back afterwards.
class PictureDecoderTest : public testing::RenderScene {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test runs going on at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("relay_pictures_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Width and red tell the files apart: p3.png is 19 wide with red 120. The highest red,
        // 200, still fits a byte.
        for (int i = 0; i < 6; ++i) WritePng(folder / ("p" + std::to_string(i) + ".png"), 16 + i, 8, static_cast<uint8_t>(40 * i));
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    void SetUp() override {
        RenderScene::SetUp();
        PictureCache::Instance().SetAssetsFolder(folder);
    }
    void TearDown() override {
        // The cache outlives the test, so a test that turned waiting off must not leave it off for
        // the next one.
        PictureCache::Instance().SetWaitsForPending(true);
        RenderScene::TearDown();
        PictureCache::Instance().SetAssetsFolder({});
    }
    static void WritePng(const fs::path& file, int w, int h, uint8_t red) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, red, 10, 20, 255));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
    }
    // Returns once the picture is no longer pending, whether it became ready or was dropped, so
    // callers check IsReady or draw afterwards.
    static void WaitUntilSettled(const std::string& path) {
        while (PictureCache::Instance().IsPending(path)) std::this_thread::yield();
    }
    static inline fs::path folder;
};

TEST_F(PictureDecoderTest, EveryRequestIsAnsweredExactlyOnce) {
    PictureDecoder decoder;
    std::map<std::string, int> answers;
    // Five rounds over six files make 30 requests, each with its own key though the files repeat;
    // with the missing one there are 31 answers.
    for (int round = 0; round < 5; ++round)
        for (int i = 0; i < 6; ++i) decoder.Request("r" + std::to_string(round) + "p" + std::to_string(i), folder / ("p" + std::to_string(i) + ".png"));
    decoder.Request("missing", folder / "missing.png");
    // Takes out this one answer and leaves the others for TakeFinished. A file that cannot be read
    // is answered as well, with no picture and an error text.
    auto answered = decoder.WaitFor("missing");
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(answered->Picture, nullptr);
    EXPECT_FALSE(answered->Error.empty());
    answers["missing"]++;
    while (decoder.outstanding() > 0)
        for (auto& result : decoder.TakeFinished()) {
            ASSERT_NE(result.Picture, nullptr) << result.Key << ": " << result.Error;
            // The last character of the key is the file's digit: "r2p4" must be 20 wide.
            EXPECT_EQ(result.Picture->Width, 16 + (result.Key.back() - '0')) << result.Key;
            answers[result.Key]++;
        }
    EXPECT_EQ(answers.size(), 31u);
    for (auto& [key, count] : answers) EXPECT_EQ(count, 1) << key;
    EXPECT_FALSE(decoder.WaitFor("missing").has_value()) << "already handed over";
    EXPECT_TRUE(decoder.TakeFinished().empty());
}

TEST_F(PictureDecoderTest, RequestedPictureIsReadyWithoutAWaitAndGetWaitsOnlyWhenAsked) {
    PictureCache& cache = PictureCache::Instance();
    cache.Request("p1.png");
    cache.Request("p1.png"); // one decode, however often asked
    WaitUntilSettled("p1.png");
    EXPECT_TRUE(cache.IsReady("p1.png"));
    ASSERT_NE(cache.Get("p1.png"), nullptr);
    EXPECT_EQ(cache.Get("p1.png")->Width, 17);

    cache.Request("p2.png");
    const Bitmap* waited = cache.Get("p2.png"); // headless: waits for that one picture
    ASSERT_NE(waited, nullptr);
    EXPECT_EQ(waited->Width, 18);
    EXPECT_FALSE(cache.IsPending("p2.png"));
}

TEST_F(PictureDecoderTest, ImageDrawsNothingWhileItsPictureDecodesThenDrawsIt) {
    PictureCache& cache = PictureCache::Instance();
    // With waiting on, drawing could stop until the picture is there, and the pending state would
    // not be seen.
    cache.SetWaitsForPending(false);
    cache.Request("p3.png");
    Image* image = AddImage(root, "Picture", 0, 0, 16, 16, Color(1, 1, 1));
    image->SetSprite("p3.png");
    Render();
    // The worker may finish at any moment. A picture still pending after the draw was pending
    // during it, so nothing may have been drawn; if it has arrived by now, this check says
    // nothing.
    bool drawnWhilePending = cache.IsPending("p3.png") && target.renderer().stats().Graphics > 0;
    EXPECT_FALSE(drawnWhilePending) << "no white box in place of a picture on its way";
    WaitUntilSettled("p3.png");
    Render();
    EXPECT_EQ(target.renderer().stats().Graphics, 1);
    // p3.png has red 40 * 3 = 120, and the white colour leaves it unchanged.
    EXPECT_EQ(At(4, 4).r, 120);
}

TEST_F(PictureDecoderTest, PictureReleasedWhileDecodingIsDroppedOnArrival) {
    PictureCache& cache = PictureCache::Instance();
    cache.SetWaitsForPending(false);
    cache.Request("p4.png");
    // The decode may or may not be done by now; in both cases the picture must not be ready
    // afterwards.
    cache.Release("p4.png");
    WaitUntilSettled("p4.png");
    EXPECT_FALSE(cache.IsReady("p4.png"));
    cache.Request("p5.png");
    WaitUntilSettled("p5.png");
    // The other order: here the picture has surely arrived before it is released.
    cache.Release("p5.png");
    EXPECT_FALSE(cache.IsReady("p5.png"));
}

} // namespace
} // namespace engine
