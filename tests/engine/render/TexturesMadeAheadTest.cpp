// Large pictures decoded by the worker get their textures before they show: a strip a frame,
// into a spare texture of their size where there is one, and the pixels they were made from are
// freed by the decoder's thread. The frame a picture first shows in then uploads nothing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "RenderScene.h"
#include "engine/render/detail/TextureCache.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// 1024 x 600: more than one strip. The top half one colour, the bottom half another, so that a
// texture shown before its last strip was up would show.
constexpr int PictureWidth = 1024, PictureHeight = 600;
constexpr size_t TextureBytes = (PictureWidth + 1) * (PictureHeight + 1) * 4;

class TexturesMadeAheadTest : public testing::RenderScene {
protected:
    static void SetUpTestSuite() {
        folder = fs::temp_directory_path() / ("relay_ahead_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        WriteHalves(folder / "red_blue.png", {255, 0, 0, 255}, {0, 0, 255, 255});
        WriteHalves(folder / "green_white.png", {0, 255, 0, 255}, {255, 255, 255, 255});
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }
    void SetUp() override {
        RenderScene::SetUp();
        PictureCache::Instance().SetAssetsFolder(folder);
        PictureCache::Instance().SetWaitsForPending(false); // as the window runs
    }
    void TearDown() override {
        PictureCache::Instance().SetWaitsForPending(true);
        RenderScene::TearDown();
        PictureCache::Instance().SetAssetsFolder({});
    }
    static void WriteHalves(const fs::path& file, Color32 top, Color32 bottom) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, PictureWidth, PictureHeight, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect upper{0, 0, PictureWidth, PictureHeight / 2}, lower{0, PictureHeight / 2, PictureWidth, PictureHeight / 2};
        SDL_FillRect(s, &upper, SDL_MapRGBA(s->format, top.r, top.g, top.b, top.a));
        SDL_FillRect(s, &lower, SDL_MapRGBA(s->format, bottom.r, bottom.g, bottom.b, bottom.a));
        IMG_SavePNG(s, file.string().c_str());
        SDL_FreeSurface(s);
    }
    static void Until(const std::function<bool()>& done, const std::function<void()>& meanwhile = [] {}) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done()) << "not in 20 s";
    }
    static void Decode(const std::string& path) {
        PictureCache::Instance().Request(path);
        Until([&] { return !PictureCache::Instance().IsPending(path); });
        ASSERT_TRUE(PictureCache::Instance().IsReady(path));
    }
    // The picture over the whole target, upright or turned by a quarter.
    Image* ShowWhole(const std::string& path, bool turned = false) {
        Image* image = AddImage(root, "Picture", Width / 2.0f, Height / 2.0f, turned ? Height : Width,
                                turned ? Width : Height, Color::White());
        image->rectTransform()->SetPivot({0.5f, 0.5f});
        if (turned) image->rectTransform()->SetRotation(90);
        image->SetSprite(path);
        return image;
    }
    // Upright, the top half is up (y counts up from the bottom); turned clockwise by a quarter, left.
    void ExpectHalves(Color32 top, Color32 bottom, bool turned = false) {
        Color32 first = turned ? At(12, 24) : At(32, 36), second = turned ? At(52, 24) : At(32, 12);
        EXPECT_EQ(first.r, top.r);
        EXPECT_EQ(first.g, top.g);
        EXPECT_EQ(first.b, top.b);
        EXPECT_EQ(second.r, bottom.r);
        EXPECT_EQ(second.g, bottom.g);
        EXPECT_EQ(second.b, bottom.b);
    }
    const RenderStats& Stats() { return target.renderer().stats(); }

    static inline fs::path folder;
};

TEST_F(TexturesMadeAheadTest, APictureDecodedAheadHasItsTextureBeforeTheFrameItFirstShowsIn) {
    Decode("red_blue.png");
    for (int frame = 0; frame < 4; ++frame) Render(); // not on screen yet: its strips go up meanwhile
    ShowWhole("red_blue.png");
    Render();
    EXPECT_EQ(Stats().Graphics, 1);
    EXPECT_EQ(Stats().UploadedBytes, 0u) << "the frame it first shows in uploads nothing";
    ExpectHalves({255, 0, 0, 255}, {0, 0, 255, 255});
    EXPECT_TRUE(PictureCache::Instance().Get("red_blue.png")->TexturePixels.empty()) << "given up once shown";
}

// Asked for in the frame it should show in: a window shows it a strip later, whole; a headless
// run, which waits for pictures, shows it in that frame.
TEST_F(TexturesMadeAheadTest, APictureNeededAtOnceShowsOnlyWhole) {
    for (bool waits : {false, true}) {
        SCOPED_TRACE(waits ? "waiting for pictures" : "as the window");
        PictureCache::Instance().SetWaitsForPending(waits);
        Decode("red_blue.png");
        Image* image = ShowWhole("red_blue.png");
        int frames = 0;
        for (; frames < 10; ++frames) {
            Render();
            if (!waits) {
                EXPECT_LE(Stats().UploadedBytes, detail::TextureCache::StripBytes) << "a strip a frame";
            }
            if (Stats().Graphics == 1) break;
            ExpectHalves({0, 0, 0, 255}, {0, 0, 0, 255}); // nothing before it is whole
        }
        EXPECT_EQ(Stats().Graphics, 1);
        ExpectHalves({255, 0, 0, 255}, {0, 0, 255, 255});
        EXPECT_EQ(frames, waits ? 0 : 1) << "two strips: the window shows it a frame later";
        PictureCache::Instance().Release("red_blue.png");
        engine::Destroy(image->gameObject());
        scene.FlushDestroyed();
    }
}

TEST_F(TexturesMadeAheadTest, TheDecoderThreadFreesATexturesPixelsAndAReleasedPicture) {
    PictureCache& cache = PictureCache::Instance();
    const size_t freedBefore = cache.bytesFreedOffFrame();
    Decode("red_blue.png");
    ShowWhole("red_blue.png");
    Until([&] { return Stats().Graphics == 1; }, [&] { Render(); });
    Until([&] { return cache.bytesFreedOffFrame() >= freedBefore + TextureBytes; });
    cache.Release("red_blue.png");
    Until([&] { return cache.bytesFreedOffFrame() >= freedBefore + TextureBytes + PictureWidth * PictureHeight * 4; });
}

TEST_F(TexturesMadeAheadTest, APictureDrawnTurnedHasTheNextMadeAheadTurned) {
    PictureCache& cache = PictureCache::Instance();
    const size_t freedFirst = cache.bytesFreedOffFrame();
    Decode("red_blue.png");
    Image* image = ShowWhole("red_blue.png", true);
    Until([&] { return Stats().FastQuads == 1; }, [&] { Render(); }); // turned on its own thread, then uploaded
    ExpectHalves({255, 0, 0, 255}, {0, 0, 255, 255}, true);
    Until([&] { return cache.bytesFreedOffFrame() >= freedFirst + TextureBytes; }); // its turned pixels

    const size_t freedBefore = cache.bytesFreedOffFrame();
    Decode("green_white.png");
    // The turned pixels are freed once all their strips are up.
    Until([&] { return cache.bytesFreedOffFrame() >= freedBefore + TextureBytes; }, [&] { Render(); });
    image->SetSprite("green_white.png");
    Render();
    EXPECT_EQ(Stats().FastQuads, 1) << "copied from a turned texture";
    EXPECT_EQ(Stats().UploadedBytes, 0u) << "made ahead, turned";
    ExpectHalves({0, 255, 0, 255}, {255, 255, 255, 255}, true);
}

// Its texture pixels went with the upright upload: the turn is made from the picture's own.
TEST_F(TexturesMadeAheadTest, APictureShownUprightFirstIsStillCopiedWhenTurned) {
    Decode("red_blue.png");
    Image* image = ShowWhole("red_blue.png");
    Until([&] { return Stats().Graphics == 1; }, [&] { Render(); });
    ASSERT_TRUE(PictureCache::Instance().Get("red_blue.png")->TexturePixels.empty());
    image->rectTransform()->SetSizeDelta({Height, Width});
    image->rectTransform()->SetRotation(90);
    Until([&] { return Stats().Graphics == 1 && At(52, 24).b == 255; }, [&] { Render(); });
    EXPECT_EQ(Stats().FastQuads, 1) << "copied from a turned texture, not drawn by triangles";
    ExpectHalves({255, 0, 0, 255}, {0, 0, 255, 255}, true);
}

// A reservation is made at load from the file's header alone; a file that is no PNG, or whose
// header asks for an absurd size, reserves nothing (the picture makes its own texture if it
// ever decodes).
TEST_F(TexturesMadeAheadTest, ATextureIsReservedOnlyForAPngOfASaneSize) {
    auto header = [](uint32_t width, uint32_t height) {
        std::string bytes = "\x89PNG\r\n\x1a\n";
        bytes += std::string("\0\0\0\x0dIHDR", 8);
        for (uint32_t n : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((n >> shift) & 0xff);
        return bytes;
    };
    struct Case {
        const char* Path;
        std::string Bytes;              // written first unless empty
        std::pair<int, int> Reserved{}; // none when zero
    };
    const Case cases[] = {
        {"red_blue.png", "", {PictureWidth, PictureHeight}},
        {"header_only.png", header(640, 480), {640, 480}},
        {"text.png", "not a picture at all, but long enough"},
        {"short.png", "\x89PNG"},
        {"huge.png", header(100000, 10)},
        {"zero.png", header(0, 10)},
        {"missing.png", ""},
        {"../outside.png", ""},
    };
    PictureCache& cache = PictureCache::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        if (!c.Bytes.empty()) std::ofstream(folder / c.Path, std::ios::binary) << c.Bytes;
        cache.ReserveTexture(c.Path);
        auto sizes = cache.TakeReservedSizes();
        if (c.Reserved.first == 0) {
            EXPECT_TRUE(sizes.empty());
        } else {
            ASSERT_EQ(sizes.size(), 1u);
            EXPECT_EQ(sizes[0], c.Reserved);
        }
    }
}

// The texture cache alone, on the target's renderer.
class SpareTexturesTest : public testing::RenderScene {
protected:
    static Bitmap Picture(int w, int h) {
        Bitmap picture = testing::SolidBitmap(w, h, {10, 20, 30, 255});
        detail::MakeTexturePixels(picture, picture.TexturePixels);
        picture.TexturePixelsVersion = picture.Version;
        return picture;
    }
    SDL_Texture* Use(detail::TextureCache& cache, const Bitmap& picture) {
        bool uploaded = false, pending = false;
        const detail::UploadedTexture* texture = cache.Use(picture, true, uploaded, pending);
        return texture ? texture->Texture : nullptr;
    }
};

TEST_F(SpareTexturesTest, AReleasedLargeTextureServesTheNextPictureOfItsSize) {
    detail::TextureCache cache(target.renderer().sdlRenderer(), false);
    Bitmap first = Picture(PictureWidth, PictureHeight), second = Picture(PictureWidth, PictureHeight);
    Bitmap other = Picture(PictureWidth, PictureHeight + 1), small = Picture(16, 16);
    SDL_Texture* kept = Use(cache, first);
    ASSERT_NE(kept, nullptr);
    cache.Forget(&first);
    EXPECT_EQ(cache.spareCount(), 1u);
    EXPECT_EQ(Use(cache, second), kept) << "the same size takes the spare";
    EXPECT_EQ(cache.spareCount(), 0u);
    cache.Forget(&second);
    SDL_Texture* made = Use(cache, other);
    EXPECT_NE(made, nullptr);
    EXPECT_NE(made, kept) << "another size makes its own";
    EXPECT_EQ(cache.spareCount(), 1u);
    Use(cache, small);
    cache.Forget(&small);
    EXPECT_EQ(cache.spareCount(), 1u) << "small textures are not kept";
    cache.Forget(&other);
    EXPECT_EQ(cache.spareCount(), 2u);
    for (int frame = 0; frame < 4; ++frame) cache.EndFrame(1);
    EXPECT_EQ(cache.spareCount(), 0u) << "spares unused for the idle frames go, one a frame";
}

TEST_F(SpareTexturesTest, AReservedTextureWaitsForItsPicture) {
    detail::TextureCache cache(target.renderer().sdlRenderer(), false);
    cache.Reserve(PictureWidth, PictureHeight);
    EXPECT_EQ(cache.spareCount(), 1u);
    for (int frame = 0; frame < 3; ++frame) cache.EndFrame(1);
    EXPECT_EQ(cache.spareCount(), 1u) << "kept until its picture comes";
    Bitmap picture = Picture(PictureWidth, PictureHeight);
    cache.MakeAhead({&picture}, false); // no room for a new texture: the reserved one serves
    EXPECT_EQ(cache.spareCount(), 0u);
}

} // namespace
} // namespace engine
