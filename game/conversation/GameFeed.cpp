// Game's feed: stacking the items, the height animation after a rewind, the follow scroll, the
// scroll bar, the jump to a remembered item and the tap that hurries the next message.
#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/app/Game.h"
#include "game/effects/Trail.h"
#include "game/items/BaseItem.h"
#include "game/items/Utils.h"

namespace game {

namespace {
// The splash picture's aspect ratio, 2048 : 1151; it always covers the screen.
constexpr float SplashWidth = 2048.0f;
constexpr float SplashHeight = 1151.0f;
// Below this vertical speed the feed counts as resting.
constexpr float RestingSpeed = 5.0f;
// The conversation keeps to a column of at most this width, centred, so a wide window (a
// desktop in landscape) shows lines a reader can follow instead of one stretched across it.
constexpr float MaxFeedWidth = 1500.0f;
} // namespace

float Game::ContentHeight() const { return Content ? Content->rect().height : 0; }
float Game::ContentPosition() const { return Content ? Content->anchoredPosition().y : 0; }

void Game::SetContentHeight(float value) {
    if (Content) Content->SetHeight(value);
}

void Game::SetContentPosition(float value) {
    if (Content) Content->SetAnchoredPosition({Content->anchoredPosition().x, value});
}

void Game::UpdateGui(bool soft) {
    float oldContentHeight = ContentHeight();
    float oldHeight = height;
    float oldPosition = ContentPosition();
    engine::Rect screen = canvasTransform ? canvasTransform->rect() : engine::Rect{};
    width = screen.width;
    height = screen.height;
    if (splashTransfrom) {
        splashTransfrom->SetWidth(width);
        splashTransfrom->SetHeight(width * SplashHeight * (1.0f / SplashWidth));
        if (splashTransfrom->rect().height < height) {
            splashTransfrom->SetWidth(height * SplashWidth / SplashHeight);
            splashTransfrom->SetHeight(height);
        }
    }
    if (Content) Content->SetWidth(std::min(width, MaxFeedWidth));
    float c = topIndent + bottomIndent;
    for (GameItem& item : items) {
        BaseItem* gui = item.GuiItem();
        gui->UpdateGui();
        gui->SetY(topIndent - c);
        c += gui->Height();
    }
    if (soft) {
        contentSizeTicks = 0;
        contentSizeFrom = c + 2048.0f;
        contentSizeTo = c;
    } else {
        SetContentHeight(c);
        // Keeps the distance between the bottom of the view and the end of the feed.
        SetContentPosition(std::max(0.0f, oldPosition + (c - height) - (oldContentHeight - oldHeight)));
    }
    for (Ref<Trail>& trail : trails)
        if (trail) engine::Destroy(trail->gameObject());
    trails.clear();
}

void Game::UpdateContentSize() {
    if (contentSizeTicks >= 1) return;
    contentSizeTicks += 2.0f * engine::Time::deltaTime();
    if (contentSizeTicks < 1) {
        SetContentHeight(Utils::Serp2(contentSizeFrom, contentSizeTo, contentSizeTicks));
        return;
    }
    SetContentHeight(contentSizeTo);
    for (Ref<engine::GameObject>& object : removeContent)
        if (object) engine::Destroy(object.Get());
    removeContent.clear();
}

void Game::UpdateScroll() {
    float dt = engine::Time::deltaTime();
    float v = Scroll ? Scroll->velocity().y : 0;
    if (std::fabs(v) >= RestingSpeed) {
        scrollTicks = 1;
        scrollBarTicks = std::min(1.0f, scrollBarTicks + 2.0f * dt);
        player.ScrollToItem = -1;
    } else {
        if (Scroll) Scroll->StopMovement();
        scrollBarTicks = std::max(0.0f, scrollBarTicks - 2.0f * dt);
        SetContentPosition(std::nearbyint(ContentPosition()));
    }
    if (ScrollBar) ScrollBar->alpha = Utils::Serp2(scrollBarTicks) * 0.5f;
    if (scrollTicks < 1) {
        scrollTicks += 2.0f * dt;
        SetContentPosition(scrollTicks >= 1 ? scrollTo : Utils::Serp2(scrollFrom, scrollTo, scrollTicks));
    }
}

// The view's bottom edge at the item's bottom edge plus bottomIndent; outside the feed, its end.
void Game::ScrollToItem(int scrollToItem) {
    if (scrollToItem >= 0 && static_cast<size_t>(scrollToItem) < items.size()) {
        const BaseItem* gui = items[static_cast<size_t>(scrollToItem)].GuiItem();
        SetContentPosition(std::max(0.0f, bottomIndent - gui->Y() + gui->Height() - height));
    } else {
        SetContentPosition(std::max(0.0f, ContentHeight() - height));
    }
    scrollFrom = -1;
    scrollTo = -1;
    scrollTicks = 1;
}

int Game::GetScrollItem() const {
    float position = ContentPosition();
    for (size_t i = 0; i < items.size(); ++i) {
        const BaseItem* gui = items[i].GuiItem();
        if (position < bottomIndent - gui->Y() + gui->Height() - height) return static_cast<int>(i);
    }
    return static_cast<int>(items.size()) - 1;
}

void Game::OnPointerDown() { clickDownScroll = ContentPosition(); }

// A tap (not a drag) while the story runs brings the next step forward to now; the later steps
// of the block keep their spacing. Only the story in memory changes; nothing is saved.
void Game::OnPointerUp() {
    if (std::fabs(ContentPosition() - clickDownScroll) >= 1.0f) return;
    if (isWait || !currentBlock || player.CurrentIndex >= currentBlock->Count()) return;
    engine::Ticks now = player.Now();
    engine::Ticks begin = player.BeginTime();
    BlockItem& next = (*currentBlock)[player.CurrentIndex];
    if (now >= begin + next.ShowDelay) return;
    engine::Ticks remaining = next.ShowDelay - (now - begin);
    for (int i = player.CurrentIndex; i < currentBlock->Count(); ++i) (*currentBlock)[i].ShowDelay -= remaining;
}

} // namespace game
