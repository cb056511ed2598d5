// The conversation drawn as the software window draws it, only where a frame changed, is the
// conversation drawn whole: every frame of the shipped story's opening (messages arriving, their
// entrance, the follow scroll once the feed is full, the answers of the first choice fading in, a
// drag and its glide, an answer) compared pixel by pixel with the same frame drawn whole.
#include <SDL.h>

#include "ConversationApp.h"

#include "engine/core/Time.h"
#include "engine/io/FileIO.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/ui/Canvas.h"
#include "game/items/SelectItem.h"
#include "game/story/StoryReader.h"

namespace conversation {
namespace {

bool WaitsForAnAnswer(game::Game& g) {
    if (g.Items().empty()) return false;
    auto* choice = dynamic_cast<const game::SelectItem*>(g.Items().back().GuiItem());
    return choice && choice->Selected() == 0;
}

// "" when the two pictures are the same, else the first pixel that differs.
std::string FirstDifference(const engine::Bitmap& whole, const engine::Bitmap& inParts) {
    if (whole.Width != inParts.Width || whole.Height != inParts.Height) return "different sizes";
    if (whole.Pixels == inParts.Pixels) return "";
    for (int y = 0; y < whole.Height; ++y)
        for (int x = 0; x < whole.Width; ++x)
            for (int c = 0; c < 4; ++c)
                if (whole.PixelAt(x, y)[c] != inParts.PixelAt(x, y)[c])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) +
                           ": " + std::to_string(whole.PixelAt(x, y)[c]) + " drawn whole, " +
                           std::to_string(inParts.PixelAt(x, y)[c]) + " in parts";
    return "";
}

class PartialRedrawTest : public ConversationTest {
protected:
    // Draws every frame the app runs on `parts` as the window does, and compares it with the
    // frame drawn whole.
    void DrawEveryFrameInParts(ConversationApp& app) {
        engine::Canvas* canvas = app.app->runtime().mainCanvas();
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(parts.Create(static_cast<int>(canvas->screenPixels().x), static_cast<int>(canvas->screenPixels().y),
                                 nullptr));
        parts.renderer().SetRedrawsDamage(true);
        app.app->runtime().SetDrawCallback([this, &app](engine::Scene& scene) {
            if (!parts.renderer().DrawIfChanged(scene, engine::Color::Black())) return;
            ++(parts.renderer().drewPart() ? drawnInParts : drawnWhole);
            std::string difference = FirstDifference(app.app->CaptureScreen(), parts.ReadPixels());
            if (!difference.empty() && firstDifference.empty())
                firstDifference = "frame " + std::to_string(engine::Time::frameCount()) + ", " + moment + ": " + difference;
        });
    }

    engine::OffscreenTarget parts;
    std::string moment;
    std::string firstDifference;
    int drawnInParts = 0, drawnWhole = 0;
};

TEST_F(PartialRedrawTest, EveryFrameDrawnInPartsHasThePixelsOfTheFrameDrawnWhole) {
    game::StoryScript story = ShippedStory();
    auto app = ShippedApp(story.MainBlock.ToString());
    DrawEveryFrameInParts(*app);
    ASSERT_EQ(app->Run("dt 0.016666667"), 0);

    moment = "the first messages arrive";
    app->Seconds(3);
    // Space hurries the next message, so the feed fills and then follows each new one.
    moment = "messages hurried in, the feed following them";
    for (int i = 0; i < 40 && !WaitsForAnAnswer(app->game()); ++i) ASSERT_EQ(app->Run("key space\nframes 40"), 0);
    ASSERT_TRUE(WaitsForAnAnswer(app->game()));
    moment = "the choice's answers fade in";
    app->Seconds(2);
    moment = "an answer";
    ASSERT_EQ(app->Run("answer 1\nframes 90"), 0);
    moment = "a drag up the feed and its glide";
    ASSERT_EQ(app->Run("drag 400\nframes 60"), 0);

    EXPECT_EQ(firstDifference, "");
    EXPECT_GT(app->Feed()["contentHeight"].get<double>(), app->Feed()["height"].get<double>())
        << "the feed outgrew the view, so it scrolled to follow";
    EXPECT_GT(drawnInParts, drawnWhole) << drawnInParts << " frames drawn in parts, " << drawnWhole << " whole";
}

} // namespace
} // namespace conversation
