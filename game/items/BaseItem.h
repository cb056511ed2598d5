#pragma once
// The shared lifecycle of a conversation item: the component on the root of an item's copy of
// its template. Create() copies the template of the step's type, places it under the feed's
// content and initialises it; the kinds override the hooks, which run in a fixed order:
// OnInitialize and OnUpdateGui at creation, OnBeginAnimation for items added live, OnUpdateGui
// at every relayout, OnUpdate every frame while the item is active.
#include "engine/core/Behaviour.h"
#include "engine/core/Ticks.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Text;
}

namespace game {

class BlockItem;

class BaseItem : public engine::Behaviour {
public:
    // Copies the template that the step's Template names and initialises the copy. Null when the
    // step has no template or the template carries no item component.
    static BaseItem* Create(BlockItem& blockItem, engine::Ticks startTime);
    void Initialize(BlockItem& blockItem, engine::Ticks startTime);
    void BeginAnimation();
    void UpdateGui() { OnUpdateGui(); }

    game::BlockItem* BlockItem = nullptr;            // shared with the story model
    engine::Ticks StartTime = 0;

    virtual bool IsWait() const { return false; }
    virtual float Height() const;
    // How long the item has been showing on the story clock.
    engine::Ticks Span() const;
    float Y() const;
    void SetY(float y);

    void Update() override { OnUpdate(); }

protected:
    virtual void OnInitialize() {}
    virtual void OnBeginAnimation() {}
    virtual void OnUpdateGui() {}
    virtual void OnUpdate() {}

    // Shows the text of `id` in the label and remembers the id in `tag`.
    static void SetText(engine::Text* label, std::string_view id, std::string& tag);
    // Shows the text of `tag` again (after a language change); an empty tag changes nothing.
    static void UpdateText(engine::Text* label, const std::string& tag);
};

} // namespace game
