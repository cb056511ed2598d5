#pragma once
// The shared lifecycle of a conversation item: the component on the root of an item's copy of
// its template. Create() copies the template, places it under the feed's content and
// initialises it; the kinds override the hooks, which run in a fixed order: OnInitialize and
// OnUpdateGui at creation, then OnBeginAnimation (an item added live starts its entrance; an
// item restored from the record runs it too, then OnSettle puts it where its animations end),
// OnUpdateGui at every relayout, OnUpdate every frame while the item is active. An item reads
// the clock and raises its signals through the ItemContext it was made with.
#include "engine/core/Behaviour.h"
#include "engine/core/Guid.h"
#include "engine/core/Ticks.h"
#include "engine/ui/RectTransform.h"
#include "game/items/ItemContext.h"

namespace engine {
class Text;
}

namespace game {

class BlockItem;

class BaseItem : public engine::Behaviour {
public:
    // Copies `prefab` for the step of block `block` and initialises the copy. Null when the
    // template carries no item component.
    static BaseItem* Create(engine::GameObject& prefab, BlockItem& blockItem, const engine::Guid& block,
                            engine::Ticks startTime, const ItemContext& context);
    void Initialize(BlockItem& blockItem, const engine::Guid& block, engine::Ticks startTime, const ItemContext& context);
    // An item that arrives live: its entrance starts now.
    void BeginAnimation();
    // An item rebuilt from the record: made as a live one, then shown as its animations end.
    void Restore();
    void UpdateGui() { OnUpdateGui(); }

    game::BlockItem* BlockItem = nullptr;            // shared with the story model
    engine::Guid Block;                              // the block that shows the step
    engine::Ticks StartTime = 0;

    virtual bool IsWait() const { return false; }
    virtual float Height() const;
    // How long the item has been showing on the story clock.
    engine::Ticks Span() const;
    // The entrance's progress from 0 to 1 over `seconds` of the story clock; 1 for a restored item.
    float EntranceProgress(double seconds) const;
    bool IsRestored() const { return isRestored; }
    float Y() const;
    void SetY(float y);

    void Update() override { OnUpdate(); }

protected:
    virtual void OnInitialize() {}
    virtual void OnBeginAnimation() {}
    // Puts the decorative fades (those that run by frames, not by the story clock) at their end.
    virtual void OnSettle() {}
    virtual void OnUpdateGui() {}
    virtual void OnUpdate() {}

    // Shows the text of `id` in the label and remembers the id in `tag`.
    static void SetText(engine::Text* label, std::string_view id, std::string& tag);
    // Shows the text of `tag` again (after a language change); an empty tag changes nothing.
    static void UpdateText(engine::Text* label, const std::string& tag);

    const ItemContext& Context() const { return *context; }

private:
    const ItemContext* context = nullptr;
    bool isRestored = false;
};

} // namespace game
