/*
 * Shows the found endings and the comics they unlock, drawing on the found list and the story's
 * blocks, both held by reference. Wire connects the buttons once; after that Open and Close only
 * switch whether the panel blocks input, and Update, run each frame, turns that switch into a
 * fade. The texts and button states are rebuilt from the found list rather than cached, so a new
 * ending or another language shows by the next frame.
 */
#include "game/settings/EndingsPanel.h"

#include <algorithm>
#include <string>

#include "engine/analytics/Analytics.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/items/FinalItem.h"
#include "game/items/Utils.h"
#include "game/progress/EndingsFound.h"
#include "game/settings/Language.h"
#include "game/story/ComicEndings.h"

namespace game {

namespace {
// A missing button, label object or text component gives null, which callers take as nothing to
// write to.
engine::Text* LabelOf(engine::Button* button) {
    engine::GameObject* label = button ? button->gameObject()->Find("Label") : nullptr;
    return label ? label->GetComponent<engine::Text>() : nullptr;
}

// Replaces the first "{0}" and the first "{1}", each three characters long: "{0} of {1}" with 2
// and 14 becomes "2 of 14". A mark the translation leaves out is skipped.
std::string WithNumbers(std::string line, size_t found, size_t all) {
    for (auto [mark, value] : {std::pair{"{0}", found}, std::pair{"{1}", all}})
        if (size_t at = line.find(mark); at != std::string::npos) line.replace(at, 3, std::to_string(value));
    return line;
}
} // namespace

EndingsPanel::EndingsPanel(GameScene& scene, const EndingsFound& endings, const std::map<engine::Guid, Block>& blocks,
                           Signals signals)
    : scene(scene), endings(endings), blocks(blocks), signals(std::move(signals)) {}

void EndingsPanel::Wire() {
    if (scene.EndingsButton) scene.EndingsButton->onClick.AddListener([this] { Open(); });
    if (scene.CloseEndings) scene.CloseEndings->onClick.AddListener([this] {
        signals.ButtonSound();
        Close();
    });
    for (const auto& [button, set] : {std::pair{scene.EndingsComics2.Get(), 2}, std::pair{scene.EndingsComics3.Get(), 3}}) {
        if (!button) continue;
        int index = set; // a structured binding cannot be captured in C++20
        button->onClick.AddListener([this, index] {
            signals.ButtonSound();
            engine::Analytics::ContentView("Comics " + std::to_string(index));
            signals.OpenComics(index);
        });
    }
}

bool EndingsPanel::IsOpen() const { return scene.Endings && scene.Endings->blocksRaycasts; }

void EndingsPanel::Open() {
    if (!scene.Endings) return;
    signals.ButtonSound();
    scene.Endings->blocksRaycasts = true;
    // Filled at once, so the first visible frame does not show the list from the last opening.
    ShowList();
    engine::Analytics::ContentView("Endings");
}

void EndingsPanel::Close() {
    if (scene.Endings) scene.Endings->blocksRaycasts = false;
}

// Looks through every found ending without checking the story's blocks, so one that ShowList
// leaves out can still unlock its comic.
bool EndingsPanel::IsUnlocked(int comicsIndex) const {
    return std::any_of(endings.List().begin(), endings.List().end(),
                       [&](const engine::Guid& block) { return ComicEndings::ComicSetOf(block) == comicsIndex; });
}

void EndingsPanel::Update() {
    // The row stands in the settings panel; counting the story's endings walks every block, so
    // it is done only while the panel can be seen.
    const bool isRowSeen = scene.Settings && (scene.Settings->blocksRaycasts || scene.Settings->alpha > 0);
    if (engine::Text* row = isRowSeen ? LabelOf(scene.EndingsButton.Get()) : nullptr)
        row->SetText(WithNumbers(Language::GetLocalization("Common/id_endings_row"), endings.CountIn(blocks),
                                 EndingsFound::EndingsIn(blocks)));
    if (!scene.Endings) return;
    float step = engine::Time::deltaTime() / 0.35f;
    // A full fade takes 0.35 s: a frame of 0.07 s moves ticks by 0.2, so five such frames complete
    // it. Reopening halfway through a fade goes on from the current value instead of jumping.
    ticks = IsOpen() ? std::min(1.0f, ticks + step) : std::max(0.0f, ticks - step);
    scene.Endings->alpha = Utils::Serp2(ticks);
    if (IsOpen()) ShowList();
}

// One title a line, in the order found; the endings of an older story are left out.
void EndingsPanel::ShowList() {
    std::string list;
    for (const engine::Guid& block : endings.List()) {
        auto it = blocks.find(block);
        if (it == blocks.end() || !EndingsFound::IsEnding(it->second)) continue;
        std::string title = Language::GetLocalization(FinalItem::TitleTerm(block));
        // The line break goes before each title but the first, so the text neither starts nor ends
        // with an empty line. An ending whose own title is empty gets the general one.
        list += (list.empty() ? "" : "\n") + (title.empty() ? Language::GetLocalization("Common/id_ending_title") : title);
    }
    if (list.empty()) list = Language::GetLocalization("Common/id_no_endings");
    if (scene.EndingsList) scene.EndingsList->SetText(list);
    ShowComicsButton(scene.EndingsComics2.Get(), 2);
    ShowComicsButton(scene.EndingsComics3.Get(), 3);
}

void EndingsPanel::ShowComicsButton(engine::Button* button, int comicsIndex) {
    if (!button) return;
    bool unlocked = IsUnlocked(comicsIndex);
    button->SetInteractable(unlocked);
    // A locked comic stays visible but dimmed, to hint that there is more to find.
    if (auto* group = button->gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = unlocked ? 1.0f : 0.35f;
}

} // namespace game
