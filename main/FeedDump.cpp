/*
 * Takes a snapshot of the conversation as JSON, read from the widgets themselves and not from the
 * story record. FeedJson walks the game's items and trails; ItemJson writes the fields that built
 * items share, then passes the item to the helper for its class, which adds its own keys to the
 * same object. The small readers at the top turn a missing widget into a plain value, so a dump
 * can be taken while parts of the feed do not exist.
 */
#include "FeedDump.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/app/Game.h"
#include "game/effects/Trail.h"
#include "game/items/FinalItem.h"
#include "game/items/SelectItem.h"
#include "game/items/TextItem.h"
#include "game/items/WaitItem.h"

namespace relay {

namespace {
using nlohmann::json;

// A missing label and an empty one look the same in the dump: both give empty text.
std::string TextOf(const engine::Text* label) { return label ? label->text() : std::string(); }
// This overload reads the label's own colour and the next one a group's alpha; the two are not
// multiplied, so neither value alone is the opacity seen on screen.
float AlphaOf(const engine::Text* label) { return label ? label->color().a : 0; }
float AlphaOf(const engine::CanvasGroup* group) { return group ? group->alpha : 0; }
bool IsInteractable(const engine::Button* button) { return button && button->interactable(); }

void AddTextItem(json& j, const game::TextItem& item) {
    j["kind"] = "TextItem";
    j["TextID"] = item.TextTag();
    j["text"] = TextOf(item.Label());
    j["alpha"] = AlphaOf(item.Label());
}

// Both answers are written whether or not one was chosen; "selected" tells which, with 0 while the
// choice is unanswered.
void AddSelectItem(json& j, const game::SelectItem& item) {
    j["kind"] = "SelectItem";
    j["Text1ID"] = item.Text1Tag();
    j["Text2ID"] = item.Text2Tag();
    j["text1"] = TextOf(item.SelectText(1));
    j["text2"] = TextOf(item.SelectText(2));
    j["answerText"] = TextOf(item.AnswerText());
    j["selected"] = item.Selected();
    j["IsWait"] = item.IsWait();
    j["select1Alpha"] = AlphaOf(item.SelectCanvas(1));
    j["select2Alpha"] = AlphaOf(item.SelectCanvas(2));
    j["answerAlpha"] = AlphaOf(item.AnswerCanvas());
    j["separatorAlpha"] = AlphaOf(item.SeparatorCanvas());
    j["select1Interactable"] = IsInteractable(item.SelectButton(1));
    j["select2Interactable"] = IsInteractable(item.SelectButton(2));
}

void AddWaitItem(json& j, const game::WaitItem& item) {
    j["kind"] = "WaitItem";
    j["TextID"] = item.TextTag();
    j["text"] = TextOf(item.Label());
    j["alpha"] = AlphaOf(item.Label());
}

void AddFinalItem(json& j, const game::FinalItem& item) {
    j["kind"] = "FinalItem";
    j["text"] = TextOf(item.Label());
    j["title"] = TextOf(item.Title());
    j["endingsFound"] = TextOf(item.Count());
    j["comicsIndex"] = item.ComicsIndex();
    // The button is optional. "comicsButton" is written either way, but "comicsAlpha" and
    // "comicsText" exist only when it is true, so a reader must test it first.
    const engine::Button* button = item.ComicsButton();
    j["comicsButton"] = button != nullptr;
    if (button) {
        const auto* group = button->gameObject()->GetComponent<engine::CanvasGroup>();
        j["comicsAlpha"] = AlphaOf(group);
        // The caption is found by its object name, so renaming that object in the scene would
        // leave "comicsText" empty.
        engine::GameObject* caption = button->gameObject()->Find("Text");
        j["comicsText"] = caption ? TextOf(caption->GetComponent<engine::Text>()) : "";
    }
}

json ItemJson(const game::GameItem& entry) {
    // Such an entry has just "Type" and "built": false. Built items carry no "built" key, so a
    // reader tells them apart by its absence.
    const game::BaseItem* gui = entry.GuiItem();
    // An entry of a feed still filling from the end has no item yet.
    if (!gui) return {{"Type", game::BlockItemTypeName(entry.BlockItem().Type())}, {"built", false}};
    json j = {{"Type", game::BlockItemTypeName(entry.BlockItem().Type())},
              {"StartTime", gui->StartTime},
              {"Y", gui->Y()},
              {"Height", gui->Height()},
              {"activeSelf", gui->gameObject()->activeSelf()}};
    // "Type" comes from the story's entry, while "kind" comes from the widget's actual class. An
    // item of a class not listed here keeps the shared fields and gets no "kind".
    if (auto* text = dynamic_cast<const game::TextItem*>(gui)) AddTextItem(j, *text);
    if (auto* select = dynamic_cast<const game::SelectItem*>(gui)) AddSelectItem(j, *select);
    if (auto* wait = dynamic_cast<const game::WaitItem*>(gui)) AddWaitItem(j, *wait);
    if (auto* final = dynamic_cast<const game::FinalItem*>(gui)) AddFinalItem(j, *final);
    return j;
}

json TrailJson(const game::Trail& trail) {
    return {{"TrailIndex", trail.TrailIndex},
            {"IsActive", trail.IsActive},
            {"opacity", trail.Opacity()},
            {"Y", trail.gameObject()->rectTransform()->anchoredPosition().y}};
}
} // namespace

json FeedJson(game::Game& game) {
    json items = json::array();
    for (const game::GameItem& entry : game.Items()) items.push_back(ItemJson(entry));
    json trails = json::array();
    // Empty slots are left out, so a trail's place in the array may differ from its slot; use
    // "TrailIndex" to identify it.
    for (const auto& trail : game.Trails())
        if (trail) trails.push_back(TrailJson(*trail));
    // The JSON library makes an object of a braced list when every element is a pair starting with
    // a string; one element of another shape would turn the whole result into an array. trailTicks
    // is static, one value for all trails, so it stands here and not inside each trail.
    return {{"items", std::move(items)},
            {"trails", std::move(trails)},
            {"IsEnd", game.IsEnd()},
            {"contentHeight", game.ContentHeight()},
            {"contentPosition", game.ContentPosition()},
            {"width", game.Width()},
            {"height", game.Height()},
            {"scrollTicks", game.ScrollTicks()},
            {"scrollBarTicks", game.ScrollBarTicks()},
            {"contentSizeTicks", game.ContentSizeTicks()},
            {"removeContent", game.RemoveContentCount()},
            {"ScrollToItem", game.Player().ScrollToItem},
            {"trailTicks", game::Trail::trailTicks}};
}

} // namespace relay
