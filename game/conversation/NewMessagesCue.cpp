/*
 * Keeps one number, how many items from the feed's start count as seen, and derives the pill from
 * it: the count is the feed's size less that number. Update moves the number on, then Show fades
 * the pill and renews its words. Wire must run first, as it finds the label and connects the tap.
 */
#include "game/conversation/NewMessagesCue.h"

#include <algorithm>
#include <string>

#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "game/conversation/Feed.h"
#include "game/items/Utils.h"
#include "game/settings/Language.h"

namespace game {

namespace {
// The pill is as wide as its words plus this much on each side.
constexpr float SideRoom = 60.0f;
constexpr float FadeSeconds = 0.25f;
} // namespace

NewMessagesCue::NewMessagesCue(GameScene& scene, Feed& feed) : scene(scene), feed(feed) {}

void NewMessagesCue::Wire() {
    if (!scene.NewMessages) return;
    scene.NewMessages->onClick.AddListener([this] { GlideToNewest(); });
    engine::GameObject* text = scene.NewMessages->gameObject()->Find("Text");
    label = text ? text->GetComponent<engine::Text>() : nullptr;
}

size_t NewMessagesCue::Count() const { return feed.Size() > seen ? feed.Size() - seen : 0; }

void NewMessagesCue::Update(bool covered) {
    size_t count = feed.Size();
    seen = std::min(seen, count); // a rewind cut the feed back
    if (covered) {
        if (count > seen) announce = true;
    } else if (feed.IsAtEnd()) {
        // While announcing, seen stays put, which keeps the count above zero and the pill up
        // although the view is at the end. The time runs only in this state, not while covered or
        // scrolled away.
        if (!announce) {
            seen = count;
        } else if ((announceTicks += engine::Time::deltaTime()) >= AnnounceSeconds) {
            announce = false;
            announceTicks = 0;
            seen = count;
        }
    }
    Show(!covered && Count() > 0);
}

void NewMessagesCue::Restore(int scrollItem) {
    // Turns an index into a count: item 4 at the view's bottom in a feed of 10 gives seen 5,
    // leaving 5 new.
    seen = scrollItem < 0 ? feed.Size() : std::min(feed.Size(), static_cast<size_t>(scrollItem) + 1);
    announce = false;
    announceTicks = 0;
}

void NewMessagesCue::GlideToNewest() {
    feed.GlideTo(feed.EndPosition());
    announce = false;
    announceTicks = 0;
    seen = feed.Size();
}

void NewMessagesCue::Show(bool value) {
    shown = value;
    if (!scene.NewMessages) return;
    // Skipped while hiding, so the pill fades out with its last count instead of changing to 0.
    if (shown && (Count() != shownCount || Language::CurrentLanguage() != shownLanguage)) ShowCount();
    float step = engine::Time::deltaTime() / FadeSeconds;
    fadeTicks = shown ? std::min(1.0f, fadeTicks + step) : std::max(0.0f, fadeTicks - step);
    if (auto* group = scene.NewMessages->gameObject()->GetComponent<engine::CanvasGroup>()) {
        group->alpha = Utils::Serp2(fadeTicks);
        // Follows shown, not the fade, so a pill still fading out no longer takes taps.
        group->blocksRaycasts = shown;
        group->interactable = shown;
    }
}

// "New messages: 3", the pill as wide as the words.
void NewMessagesCue::ShowCount() {
    shownCount = Count();
    shownLanguage = Language::CurrentLanguage();
    if (!label) return;
    std::string text = Language::GetLocalization("Common/id_new_messages");
    size_t at = text.find("{0}");
    if (at != std::string::npos) text.replace(at, 3, std::to_string(shownCount));
    label->SetText(text);
    scene.NewMessages->rectTransform()->SetWidth(label->preferredWidth() + 2 * SideRoom);
}

} // namespace game
