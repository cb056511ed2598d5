#pragma once
// The frame behind a message: a (sliced) picture on the same object as the message's label,
// drawn before it, as wide and as high as the text needs (never larger than the rectangle), on
// the side the label is aligned to. It takes the label's opacity, so it comes in with the message.
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

namespace engine {
class Text;
}

namespace game {

class MessageBubble final : public engine::ComponentBase<MessageBubble, engine::Image> {
public:
    static constexpr const char* StaticTypeName() { return "MessageBubble"; }

    // Space left free around the frame inside the rectangle (left, bottom, right, top): the gap
    // between two messages.
    engine::Vector4 margin{};

    void LateUpdate() override;
    void Describe(engine::FieldVisitor& v) override;

protected:
    engine::Rect DrawRect() const override;

private:
    engine::Text* Label() const;
    engine::Vector2 builtSize{};
};

} // namespace game
