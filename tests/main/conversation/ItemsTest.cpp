// The four item kinds in the real scene: the text sweep, the choice's layout and band reveal,
// the wait notice, the endings with and without a comic, and the feed rebuilt from a record.
#include "ConversationApp.h"

#include "engine/ui/Button.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Text.h"
#include "game/effects/Gradient.h"
#include "game/items/BandReveal.h"
#include "game/items/FinalItem.h"
#include "game/items/MessageBubble.h"
#include "game/items/SelectItem.h"
#include "game/items/TextItem.h"
#include "game/story/ComicEndings.h"

namespace conversation {
namespace {

constexpr engine::Ticks Ms = engine::TicksPerMillisecond;

class ItemsTest : public ConversationTest {};

TEST_F(ItemsTest, AMessageSweepsInLeftToRightOverItsAnimationTime) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(1.0f); // the first message (21 letters: 0.5 s) falls due exactly now
    game::Game& g = app->game();
    auto* item = dynamic_cast<game::TextItem*>(g.Items().at(0).GuiItem());
    ASSERT_NE(item, nullptr);
    auto* sweep = item->gameObject()->GetComponent<game::Gradient>();
    EXPECT_EQ(item->Label()->color().a, 0) << "due this very frame: fully transparent";
    EXPECT_EQ(sweep->gradient.alphaKeys, (std::vector<engine::GradientAlphaKey>{{1, -0.048828125f}, {0, 0}}));

    app->Frame(0.25f);
    EXPECT_EQ(item->Label()->color().a, 0.5f);
    EXPECT_EQ(sweep->gradient.alphaKeys[1].time, 0.5244140625f);
    EXPECT_FLOAT_EQ(sweep->right - sweep->left, item->Label()->preferredWidth()) << "the sweep spans the text, not its rectangle";

    app->Frame(0.25f);
    EXPECT_EQ(sweep->gradient.alphaKeys[0].time, 1.0f);
    EXPECT_FALSE(sweep->isEnabled) << "the effect switches itself off once the text is whole";
}

// The sweep rebuilds the label's mesh every frame; its text is laid out once, not every frame
// (a message of 100 KB once cost 50 ms a frame so), and again only when the text changes.
TEST_F(ItemsTest, AMessageIsLaidOutOnceWhileItSweepsIn) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(1.0f);
    auto* item = dynamic_cast<game::TextItem*>(app->game().Items().at(0).GuiItem());
    ASSERT_NE(item, nullptr);
    engine::Text* label = item->Label();
    app->Frame(0.05f);
    const uint64_t rebuilds = label->RebuildCount();
    const uint64_t layouts = engine::TextSystem::Instance().LayoutCount();
    for (int frame = 0; frame < 5; ++frame) app->Frame(0.05f);
    EXPECT_GE(label->RebuildCount(), rebuilds + 5) << "the sweep rebuilds the mesh every frame";
    EXPECT_EQ(engine::TextSystem::Instance().LayoutCount(), layouts) << "and no text is laid out again";

    label->SetText(label->text() + " and more");
    app->Frame(0.05f);
    EXPECT_GT(engine::TextSystem::Instance().LayoutCount(), layouts) << "a new text is laid out";
}

// The bubble is as large as the text with its padding, on the label's side, less its margin.
// A message wrapped to several lines is swept across its lines' width, not its one-line width.
TEST_F(ItemsTest, AWrappedMessageSweepsAcrossTheWidthOfItsLines) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(1.0f);
    auto* item = dynamic_cast<game::TextItem*>(app->game().Items().at(0).GuiItem());
    ASSERT_NE(item, nullptr);
    item->Label()->SetText(std::string(40, 'w') + " " + std::string(40, 'w') + " " + std::string(40, 'w'));
    app->Frame(0.1f);
    auto* sweep = item->gameObject()->GetComponent<game::Gradient>();
    float lines = item->Label()->rectTransform()->rect().width;
    ASSERT_LT(lines, item->Label()->preferredWidth()) << "the text wraps";
    EXPECT_FLOAT_EQ(sweep->right - sweep->left, lines);
}

// In landscape the feed is a centred column; the band of a choice opens across that column.
TEST_F(ItemsTest, InLandscapeTheBandOpensAcrossTheFeedsColumn) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("resize 1280 720"), 0);
    app->Frame(5.58f); // the choice is due exactly now
    game::Game& g = app->game();
    ASSERT_EQ(g.Items().size(), 5u);
    engine::RectTransform* column = g.Content.Get();
    engine::Rect r = column->rect();
    float left = column->worldMatrix().Apply({r.x, r.y}).x, right = column->worldMatrix().Apply({r.x + r.width, r.y}).x;
    ASSERT_GT(left, 100) << "a column narrower than the screen";
    std::vector<game::Gradient*> bands;
    std::vector<engine::Graphic*> graphics;
    game::BandReveal::FindComponents(g.Items()[4].GuiItem()->gameObject(), bands, graphics);
    ASSERT_FALSE(bands.empty());
    for (game::Gradient* band : bands) {
        EXPECT_GE(band->left, left - 1);
        EXPECT_LE(band->right, right + 1);
        EXPECT_TRUE(band->isEnabled) << "the band is opening";
    }
}

// The bubble is as large as the text with its padding, on the label's side, less its margin.
TEST_F(ItemsTest, AMessagesBubbleHugsItsText) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(1.5f);
    game::BaseItem* item = app->game().Items().at(0).GuiItem();
    auto* label = item->gameObject()->GetComponent<engine::Text>();
    auto* bubble = item->gameObject()->GetComponent<game::MessageBubble>();
    ASSERT_TRUE(label && bubble);
    const engine::Vector4 padding = label->padding();
    const float paddedWidth = label->preferredWidth(), paddedHeight = label->preferredHeight();
    label->SetPadding({});
    EXPECT_FLOAT_EQ(paddedWidth, label->preferredWidth() + padding.x + padding.z);
    EXPECT_FLOAT_EQ(paddedHeight, label->preferredHeight() + padding.y + padding.w);
    label->SetPadding(padding);
    app->Frame();
    const auto& vertices = bubble->Mesh().Vertices();
    ASSERT_FALSE(vertices.empty());
    float left = vertices[0].position.x, right = left, bottom = vertices[0].position.y, top = bottom;
    for (const auto& v : vertices) {
        left = std::min(left, v.position.x), right = std::max(right, v.position.x);
        bottom = std::min(bottom, v.position.y), top = std::max(top, v.position.y);
    }
    engine::Rect rect = item->rectTransform()->rect();
    EXPECT_FLOAT_EQ(left, rect.x) << "an incoming message hugs the left";
    EXPECT_FLOAT_EQ(right - left, paddedWidth);
    EXPECT_LT(right - left, rect.width) << "a short message does not fill its column";
    EXPECT_FLOAT_EQ(top - bottom, paddedHeight - bubble->margin.y);
}

// The answer buttons follow the item's width: 400 x 250 up to 850, 500 x 200 from 1000.
TEST_F(ItemsTest, TheChoiceLaysItsButtonsOutByItsWidth) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(6.0f);
    auto* choice = dynamic_cast<game::SelectItem*>(app->game().Items().at(4).GuiItem());
    ASSERT_NE(choice, nullptr);
    struct Case {
        float width, x1, y, w, h, bar;
    };
    const Case cases[] = {{850, -11, -25, 400, 250, 240.5f},
                          {925, -15, -12.5f, 450, 225, 278},
                          {1000, -19, 0, 500, 200, 315.5f},
                          {1080, 4, 0, 500, 200, 355.5f},
                          {1440, 105, 0, 500, 200, 535.5f}};
    engine::RectTransform* rect = choice->rectTransform();
    engine::GameObject* root = choice->gameObject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        rect->SetWidth(c.width);
        choice->UpdateGui();
        engine::RectTransform* b1 = root->Find("Select1")->rectTransform();
        engine::RectTransform* b2 = root->Find("Select2")->rectTransform();
        EXPECT_EQ(b1->anchoredPosition().x, c.x1);
        EXPECT_EQ(b2->anchoredPosition().x, -c.x1);
        EXPECT_EQ(b1->anchoredPosition().y, c.y);
        EXPECT_EQ(b1->sizeDelta().x, c.w);
        EXPECT_EQ(b2->sizeDelta().y, c.h);
        EXPECT_EQ(root->Find("img1")->rectTransform()->sizeDelta().x, c.width / 2) << "closed until answered";
        EXPECT_EQ(root->Find("Separator")->Find("img4")->rectTransform()->sizeDelta().x, c.bar);
    }
}

TEST_F(ItemsTest, TheWaitNoticeOpensFromTheMiddleInHalfASecond) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(3.24f); // the wait is due exactly now
    ASSERT_EQ(app->game().Items().size(), 3u);
    game::BaseItem* wait = app->game().Items()[2].GuiItem();
    app->Frame(0.125f);
    auto* band = wait->gameObject()->Find("Text")->GetComponent<game::Gradient>();
    ASSERT_TRUE(band->isEnabled);
    const auto& keys = band->gradient.alphaKeys;
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_NEAR(keys[1].time, 0.4268, 1e-4);
    EXPECT_NEAR(keys[2].time, 0.5732, 1e-4);
    EXPECT_NEAR(keys[0].time, 0.2315, 1e-4);
    EXPECT_NEAR(keys[3].time, 0.7685, 1e-4);
    EXPECT_EQ(wait->gameObject()->Find("Text")->GetComponent<engine::Text>()->color().a, 0.25f);
    app->Frame(0.5f);
    EXPECT_FALSE(band->isEnabled);
    EXPECT_EQ(app->Feed()["items"][2]["text"], "Mira is away");
}

TEST_F(ItemsTest, AComicEndingOffersItsComicAndAPlainEndingDoesNot) {
    struct Case {
        engine::Guid block;
        int comicSet;
    };
    const Case cases[] = {{game::ComicEndings::win2Block1, 2}, {game::ComicEndings::win2Block2, 2},
                          {game::ComicEndings::win3Block1, 3}, {game::ComicEndings::win3Block2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block.ToString());
        TearDown();
        SetUp();
        // The shipped story holds these blocks.
        auto shipped = ShippedApp(c.block.ToString());
        ConversationApp& app = *shipped;
        ASSERT_EQ(app.Run("dt 5\nframes 40\ndt 0.016666667\nframes 2"), 0);
        json feed = app.Feed();
        ASSERT_TRUE(feed["IsEnd"].get<bool>());
        json ending = feed["items"].back();
        EXPECT_EQ(ending["comicsIndex"], c.comicSet);
        EXPECT_EQ(ending["Height"], game::FinalItem::ComicHeight);
        EXPECT_EQ(ending["text"], game::Game::GetLocalization("Common/id_hapyend_message"));
        EXPECT_EQ(ending["comicsAlpha"], 1);
        EXPECT_EQ(ending["comicsText"], game::Game::GetLocalization("Common/id_comics"));

        // The button is pressed on screen; the viewer opens on this set.
        app.game().ScrollToItem(-1);
        app.Frame();
        auto* final = dynamic_cast<game::FinalItem*>(app.game().Items().back().GuiItem());
        app.TapOn(final->ComicsButton()->gameObject());
        json d = app.Dump();
        EXPECT_TRUE(d["Game"]["IsComicsVisible"].get<bool>());
        EXPECT_EQ(d["analytics"].back()["name"], "Comics " + std::to_string(c.comicSet));
    }
}

TEST_F(ItemsTest, APlainEndingShowsTheEndMessageAndKeepsTheButtonHidden) {
    auto app = FixtureApp();
    app->SaveRecord({Main, No});
    app->StartConversation();
    app->Frame(5.0f);
    json ending = app->Feed()["items"].back();
    EXPECT_EQ(ending["kind"], "FinalItem");
    EXPECT_EQ(ending["text"], "The end.");
    EXPECT_EQ(ending["comicsIndex"], -1);
    EXPECT_EQ(ending["Height"], 520) << "the template's height: title, message, endings found";
}

// Restored items come at once, without entrance or sound; the clock stands at least at the show
// delay of the last step shown, so the fourth step follows after its usual gap.
TEST_F(ItemsTest, ARecordInsideABlockRestoresItsShownStepsAtOnce) {
    auto app = FixtureApp();
    app->SaveRecord({Main}, 3, 0);
    app->Launch();
    json restored = app->Dump();
    ASSERT_EQ(restored["Game"]["items"].size(), 3u);
    EXPECT_EQ(restored["Player"]["TimeDelta"], 3240 * Ms) << "raised to the wait's show delay";
    for (const auto& item : restored["Game"]["items"]) EXPECT_EQ(item["StartTime"], 0);
    EXPECT_EQ(restored["Game"]["items"][0]["alpha"], 1) << "the template's look: no reveal";
    EXPECT_FALSE(restored["Game"]["messageSoundObject"]["exists"].get<bool>());
    app->StartConversation();
    app->Seconds(0.99, 0.01f);
    EXPECT_EQ(app->Feed()["items"].size(), 3u);
    app->Frame(0.01f); // 3.24 s + 1 s: the fourth step's show delay
    EXPECT_EQ(app->Feed()["items"].size(), 4u);
}

} // namespace
} // namespace conversation
