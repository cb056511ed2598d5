#pragma once
// The feed: the conversation's items stacked under the scroll view's content, from the top
// between two indents, and everything about seeing them: the height animation after a rewind,
// the follow scroll, glides, the scroll bar, the jump to a remembered item, and the culling of
// items off screen. Its stacking has one truth, StackHeight(): the height the items add up to,
// which a running height animation is heading for; new items, trails and relayouts all stack
// on it, never on the animation's current frame.
#include <cstddef>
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
    // The items switched on by the last Cull, and how many items there were then.
    size_t shownFrom = 0, shownTo = 0, culledCount = 0;
};

} // namespace game
