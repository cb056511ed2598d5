#include "game/conversation/Feed.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/items/BaseItem.h"
#include "game/items/Utils.h"
#include "game/progress/PlayerData.h"
#include "game/story/BlockItem.h"

namespace game {

namespace {
// Below this vertical speed the feed counts as resting.
constexpr float RestingSpeed = 5.0f;
// A soft layout starts this much taller than the feed.
constexpr float SoftLayoutExtra = 2048.0f;
} // namespace

Feed::Feed(GameScene& scene, PlayerData& player, const ItemContext& context)
    : scene(scene), player(player), context(context) {}

engine::GameObject* Feed::Template(const BlockItem& step) const {
    switch (step.Type()) {
    case BlockItemType::Unknown: return scene.FinalItem.Get();
    case BlockItemType::Text: return scene.TextItem.Get();
    case BlockItemType::Select: return scene.SelectItem.Get();
    case BlockItemType::Wait: return scene.WaitItem.Get();
    }
    return nullptr;
}

BaseItem* Feed::MakeItem(BlockItem& step, const engine::Guid& block, engine::Ticks time) {
    engine::GameObject* prefab = Template(step);
    if (!prefab || !scene.Content) return nullptr;
    return BaseItem::Create(*prefab, step, block, time, context);
}

GameItem* Feed::AddBlock(BlockItem& step, const engine::Guid& block, size_t walkIndex, engine::Ticks time) {
    BaseItem* gui = MakeItem(step, block, time);
    if (!gui) return nullptr;
    gui->SetY(topIndent - stackHeight);
    stackHeight += gui->Height();
    // A running height animation heads for the new stack height by itself.
    if (contentSizeTicks >= 1) SetContentHeight(stackHeight);
    items.emplace_back(step, gui, walkIndex);
    return &items.back();
}

// Building the newest items first lets the first frame show the end of a long feed at once. The
// older ones are made a slice a frame and stand above the oldest made so far, past the content's
// top where the view cannot reach; nothing made before moves until the fill ends, when every
// item moves down by the height added above, and the view with them, so the screen stays.
void Feed::Fill(std::vector<GameItem> entries, ItemMaker make, int showIndex) {
    items = std::move(entries);
    firstBuilt = items.size();
    fillMaker = std::move(make);
    size_t newest = items.size() > FillSlice ? items.size() - FillSlice : 0;
    // A view scrolled up shows the item at its bottom edge and the ones above it.
    if (showIndex >= 0) newest = std::min(newest, static_cast<size_t>(std::max(showIndex - int(FillSlice), 0)));
    BuildOlder(firstBuilt - newest);
    Restack();
    shownFrom = shownTo = culledFirst = culledCount = items.size();
}

void Feed::ContinueFill() {
    if (IsFilling()) BuildAbove(FillSlice);
}

void Feed::FinishFill() {
    if (IsFilling()) BuildAbove(firstBuilt);
}

void Feed::BuildAbove(size_t count) {
    BuildOlder(count);
    if (IsFilling()) return;
    // Every item moves down by the height the older ones added above the first place.
    float added = items.empty() ? 0 : items.front().GuiItem()->Y() - (topIndent - (topIndent + bottomIndent));
    for (GameItem& item : items) item.GuiItem()->SetY(item.GuiItem()->Y() - added);
    stackHeight += added;
    if (contentSizeTicks >= 1) SetContentHeight(stackHeight);
    SetContentPosition(ContentPosition() + added);
    if (scrollTicks < 1) {
        scrollFrom += added;
        scrollTo += added;
    }
}

// Makes the items of up to `count` entries before the first made, each placed on top of the one
// below it.
void Feed::BuildOlder(size_t count) {
    size_t stop = firstBuilt - std::min(count, firstBuilt);
    for (size_t i = firstBuilt; i-- > stop;) {
        BaseItem* gui = fillMaker ? fillMaker(items[i]) : nullptr;
        if (!gui) {
            items.erase(items.begin() + static_cast<long>(i));
            for (size_t* index : {&shownFrom, &shownTo, &culledFirst, &culledCount})
                if (*index > i) --*index;
            continue;
        }
        items[i].SetGuiItem(gui);
        const BaseItem* below = i + 1 < items.size() ? items[i + 1].GuiItem() : nullptr;
        gui->SetY(below ? below->Y() + gui->Height() : topIndent);
    }
    firstBuilt = stop;
    if (!IsFilling()) fillMaker = nullptr;
}

void Feed::Restack() {
    stackHeight = topIndent + bottomIndent;
    for (size_t i = firstBuilt; i < items.size(); ++i) {
        BaseItem* gui = items[i].GuiItem();
        gui->SetY(topIndent - stackHeight);
        stackHeight += gui->Height();
    }
    if (contentSizeTicks >= 1) SetContentHeight(stackHeight);
}

void Feed::Clear() {
    if (scene.Content)
        for (const auto& child : scene.Content->gameObject()->Children())
            if (child->GetComponent<BaseItem>()) engine::Destroy(child.get());
    items.clear();
    removeContent.clear();
    firstBuilt = 0;
    fillMaker = nullptr;
    shownFrom = shownTo = culledFirst = culledCount = 0;
    stackHeight = topIndent + bottomIndent;
    SetContentHeight(stackHeight);
}

void Feed::CutBackTo(size_t count) {
    FinishFill();
    // Objects of an earlier rewind still on their way out go now rather than stay behind.
    DestroyLeavingItems();
    while (items.size() > count) {
        if (BaseItem* gui = items.back().GuiItem()) removeContent.emplace_back(gui->gameObject());
        items.pop_back();
    }
    culledCount = std::min(culledCount, items.size());
}

void Feed::DestroyLeavingItems() {
    for (engine::Ref<engine::GameObject>& object : removeContent)
        if (object) engine::Destroy(object.Get());
    removeContent.clear();
}

float Feed::ContentHeight() const { return scene.Content ? scene.Content->rect().height : 0; }
float Feed::ContentPosition() const { return scene.Content ? scene.Content->anchoredPosition().y : 0; }

void Feed::SetContentHeight(float value) {
    if (scene.Content) scene.Content->SetHeight(value);
}

void Feed::SetContentPosition(float value) {
    if (scene.Content) scene.Content->SetAnchoredPosition({scene.Content->anchoredPosition().x, value});
}

void Feed::Layout(float screenWidth, float screenHeight, bool soft) {
    float oldContentHeight = ContentHeight();
    float oldHeight = height;
    float oldPosition = ContentPosition();
    width = screenWidth;
    height = screenHeight;
    if (scene.Content) scene.Content->SetWidth(std::min(width, MaxFeedWidth));
    for (size_t i = firstBuilt; i < items.size(); ++i) items[i].GuiItem()->UpdateGui();
    Restack();
    if (soft) {
        contentSizeTicks = 0;
        contentSizeFrom = stackHeight + SoftLayoutExtra;
    } else if (contentSizeTicks >= 1) {
        SetContentHeight(stackHeight);
        // Keeps the distance between the bottom of the view and the end of the feed.
        SetContentPosition(std::max(0.0f, oldPosition + (stackHeight - height) - (oldContentHeight - oldHeight)));
    }
}

void Feed::UpdateContentSize() {
    if (contentSizeTicks >= 1) return;
    contentSizeTicks += 2.0f * engine::Time::deltaTime();
    if (contentSizeTicks < 1) {
        SetContentHeight(Utils::Serp2(contentSizeFrom, stackHeight, contentSizeTicks));
        return;
    }
    SetContentHeight(stackHeight);
    DestroyLeavingItems();
}

void Feed::UpdateScroll() {
    float dt = engine::Time::deltaTime();
    float v = scene.Scroll ? scene.Scroll->velocity().y : 0;
    if (std::fabs(v) >= RestingSpeed) {
        scrollTicks = 1;
        scrollBarTicks = std::min(1.0f, scrollBarTicks + 2.0f * dt);
        player.ScrollToItem = -1;
    } else {
        if (scene.Scroll) scene.Scroll->StopMovement();
        scrollBarTicks = std::max(0.0f, scrollBarTicks - 2.0f * dt);
        SetContentPosition(RestingPosition(ContentPosition()));
    }
    if (scene.ScrollBar) scene.ScrollBar->alpha = Utils::Serp2(scrollBarTicks) * 0.5f;
    if (scrollTicks < 1) {
        scrollTicks += 2.0f * dt;
        SetContentPosition(scrollTicks >= 1 ? scrollTo : Utils::Serp2(scrollFrom, scrollTo, scrollTicks));
    }
}

// Whole units, but not rounded past the end: a place rounded beyond it would be pulled back by
// the scroll view's spring each frame, by an amount that depends on the frame's length, so a
// feed at rest would move whenever the frames' pace changed. A feed pulled further out (a drag
// past the end) is left to the spring.
float Feed::RestingPosition(float position) const {
    float rounded = std::nearbyint(position);
    float end = EndPosition();
    return position <= end + 0.5f && rounded > end ? end : rounded;
}

float Feed::EndPosition() const { return std::max(stackHeight - height, 0.0f); }

void Feed::StartFollowScroll() {
    scrollFrom = ContentPosition();
    scrollTo = EndPosition();
    if (scrollFrom != scrollTo) scrollTicks = 0;
}

float Feed::PositionShowing(size_t index) const {
    const BaseItem* gui = items[std::max(index, firstBuilt)].GuiItem();
    return std::max(0.0f, bottomIndent - gui->Y() + gui->Height() - height);
}

void Feed::GlideToItem(size_t index) {
    if (index < items.size()) GlideTo(std::min(EndPosition(), PositionShowing(index)));
}

void Feed::ScrollToItem(int index) {
    if (index >= 0 && static_cast<size_t>(index) < items.size()) {
        SetContentPosition(PositionShowing(static_cast<size_t>(index)));
    } else {
        SetContentPosition(EndPosition());
    }
    scrollFrom = -1;
    scrollTo = -1;
    scrollTicks = 1;
}

// ScrollToItem(i) puts the view exactly where item i counts as the one at its bottom edge; the
// rest of a scroll rounds the place to whole units, so a unit's slack keeps a restart from moving
// the view on by an item each time.
int Feed::GetScrollItem() const {
    float position = ContentPosition();
    for (size_t i = firstBuilt; i < items.size(); ++i) {
        const BaseItem* gui = items[i].GuiItem();
        if (position < bottomIndent - gui->Y() + gui->Height() - height + 1.0f) return static_cast<int>(i);
    }
    return static_cast<int>(items.size()) - 1;
}

bool Feed::IsAtEnd() const {
    float position = scrollTicks < 1 ? scrollTo : ContentPosition();
    return position >= EndPosition() - 1.0f;
}

void Feed::GlideTo(float position) {
    if (scene.Scroll) scene.Scroll->StopMovement();
    player.ScrollToItem = -1;
    scrollFrom = ContentPosition();
    scrollTo = position;
    scrollTicks = 0;
}

// The items stand in order down the content, so the ones on screen are found by search: one
// transform walk for the first item's place on screen, the others by their offset from it. Only
// items entering or leaving the screen, and items made since the last frame, are switched.
void Feed::Cull() {
    if (firstBuilt >= items.size()) {
        shownFrom = shownTo = culledFirst = culledCount = items.size();
        return;
    }
    auto built = items.begin() + static_cast<long>(firstBuilt);
    const float firstY = built->GuiItem()->Y();
    const float firstTop = built->GuiItem()->rectTransform()->screenPosition().y;
    auto top = [&](const GameItem& item) { return firstTop + (firstY - item.GuiItem()->Y()); };
    auto from = std::partition_point(built, items.end(),
                                     [&](const GameItem& item) { return top(item) + item.GuiItem()->Height() < 0; });
    auto to = std::partition_point(from, items.end(), [&](const GameItem& item) { return top(item) <= height; });
    size_t newFrom = static_cast<size_t>(from - items.begin()), newTo = static_cast<size_t>(to - items.begin());
    auto hideOutside = [&](size_t begin, size_t end) {
        for (size_t i = std::max(begin, firstBuilt); i < std::min(end, items.size()); ++i)
            if (i < newFrom || i >= newTo) items[i].GuiItem()->gameObject()->SetActive(false);
    };
    hideOutside(shownFrom, shownTo);
    hideOutside(culledCount, items.size());
    hideOutside(firstBuilt, culledFirst);
    for (size_t i = newFrom; i < newTo; ++i) items[i].GuiItem()->gameObject()->SetActive(true);
    shownFrom = newFrom;
    shownTo = newTo;
    culledFirst = firstBuilt;
    culledCount = items.size();
}

void Feed::OnPointerDown() { clickDownScroll = ContentPosition(); }

bool Feed::IsTap() const { return std::fabs(ContentPosition() - clickDownScroll) < 1.0f; }

} // namespace game
