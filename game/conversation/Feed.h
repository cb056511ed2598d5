#pragma once
// The feed: the conversation's items stacked under the scroll view's content, from the top
// between two indents, and everything about seeing them: the height animation after a rewind,
// the follow scroll, glides, the scroll bar, the jump to a remembered item, and the culling of
// items off screen. Its stacking has one truth, StackHeight(): the height the items add up to,
// which a running height animation is heading for; new items, trails and relayouts all stack
// on it, never on the animation's current frame.
//
// A feed restored from a long record fills from the end the player sees: every entry is there
// at once, the newest items are made at once and the older ones FillSlice a frame, stacked above
// while the view keeps showing what it showed (see Fill).
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/core/Ref.h"
#include "engine/core/Ticks.h"
#include "game/app/GameScene.h"
#include "game/items/GameItem.h"
#include "game/items/ItemContext.h"

namespace game {

class BlockItem;
class PlayerData;

class Feed {
public:
    static constexpr float topIndent = 200.0f;
    static constexpr float bottomIndent = 200.0f;
    // The conversation keeps to a column of at most this width, centred, so a wide window (a
    // desktop in landscape) shows lines a reader can follow instead of one stretched across it.
    static constexpr float MaxFeedWidth = 1500.0f;

    Feed(GameScene& scene, PlayerData& player, const ItemContext& context);

    // The scene template that shows a step of this kind, or null for a kind without one.
    engine::GameObject* Template(const BlockItem& step) const;
    // Makes the item of a step and stacks it under the feed; null for a step without a template.
    GameItem* AddBlock(BlockItem& step, const engine::Guid& block, size_t walkIndex, engine::Ticks time);
    // Makes the item of a step under the feed's content without stacking it; null for a step
    // without a template.
    BaseItem* MakeItem(BlockItem& step, const engine::Guid& block, engine::Ticks time);

    // The items a fill makes in one frame (and the newest at once, with the one to show).
    static constexpr size_t FillSlice = 160;
    using ItemMaker = std::function<BaseItem*(const GameItem& entry)>;
    // Takes the entries of a restored feed (with no items yet) and makes their items from the
    // end back: now the newest FillSlice, or, for a view scrolled up to `showIndex` (the item at
    // its bottom edge), every one from FillSlice before it; the older ones over the next frames
    // (ContinueFill). An entry whose item cannot be made leaves the feed.
    void Fill(std::vector<GameItem> entries, ItemMaker make, int showIndex);
    // One frame's slice of the fill.
    void ContinueFill();
    // Makes every item the fill has left (before a change that needs the whole feed).
    void FinishFill();
    // Entries [0, FirstBuilt()) have no item yet.
    bool IsFilling() const { return firstBuilt > 0; }
    size_t FirstBuilt() const { return firstBuilt; }
    // Takes every item down at once (a rebuild follows).
    void Clear();
    // Keeps the first `count` items; the others leave when the height animation lands.
    void CutBackTo(size_t count);
    const std::vector<GameItem>& Items() const { return items; }
    size_t Size() const { return items.size(); }
    float StackHeight() const { return stackHeight; }

    // Lays every item out again at the screen's size. Soft: the content starts taller and eases
    // down to the new height in half a second (after a rewind); otherwise it takes the height
    // at once and keeps the distance between the view's bottom and the feed's end.
    void Layout(float screenWidth, float screenHeight, bool soft);
    void UpdateContentSize();
    void UpdateScroll();
    void StartFollowScroll();
    // The view's bottom edge at the item's bottom edge plus bottomIndent; outside the feed, its end.
    void ScrollToItem(int index);
    // The first item whose bottom lies below the view's bottom edge, or the last one.
    int GetScrollItem() const;
    // The view shows the end of the feed (or is gliding there).
    bool IsAtEnd() const;
    // The same eased half-second glide that follows a new message.
    void GlideTo(float position);
    // Glides until the item's bottom edge stands at the view's bottom edge plus bottomIndent
    // (within the feed's ends), as ScrollToItem places it at once.
    void GlideToItem(size_t index);
    float EndPosition() const;
    // Items entirely off screen are switched off, so they are neither updated nor drawn.
    void Cull();

    void OnPointerDown();
    // The pointer went up where it went down: a tap, not a drag.
    bool IsTap() const;

    engine::RectTransform* ContentTransform() const { return scene.Content.Get(); }
    float ContentHeight() const;
    float ContentPosition() const;
    float Width() const { return width; }
    float Height() const { return height; }
    float ScrollTicks() const { return scrollTicks; }
    float ScrollTo() const { return scrollTo; }
    float ScrollBarTicks() const { return scrollBarTicks; }
    float ContentSizeTicks() const { return contentSizeTicks; }
    // Stops a height animation (a new story replaces the feed).
    void StopContentSizeAnimation() { contentSizeTicks = 10; }
    size_t RemoveContentCount() const { return removeContent.size(); }

private:
    // Where a feed that has stopped moving is set: `position` in whole units (Feed.cpp).
    float RestingPosition(float position) const;
    float PositionShowing(size_t index) const;
    void SetContentHeight(float value);
    void SetContentPosition(float value);
    void DestroyLeavingItems();
    void BuildAbove(size_t count);
    void BuildOlder(size_t count);
    void Restack();

    GameScene& scene;
    PlayerData& player;
    const ItemContext& context;
    std::vector<GameItem> items;
    std::vector<engine::Ref<engine::GameObject>> removeContent;
    float stackHeight = topIndent + bottomIndent;
    float scrollFrom = 0, scrollTo = 0, scrollTicks = 0, scrollBarTicks = 0;
    float contentSizeFrom = 0, contentSizeTicks = 10;
    float width = 0, height = 0;
    float clickDownScroll = 0;
    // The items switched on by the last Cull, and the items made then (from culledFirst to
    // culledCount); items made since, at either end, are switched by the next Cull.
    size_t shownFrom = 0, shownTo = 0, culledFirst = 0, culledCount = 0;
    // The fill: entries before firstBuilt wait for their items, made by fillMaker.
    size_t firstBuilt = 0;
    ItemMaker fillMaker;
};

} // namespace game
