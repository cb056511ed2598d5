#pragma once
// The keyboard's focus at an ending, where every choice of the feed offers its other answer
// again: Up and Down move a visible focus (a lantern-gold frame round the answer offered) from
// choice to choice, gliding the feed to show it; Enter, 1 or 2 then press that choice's answer,
// as a tap on it would. The focus shows from the first of these keys at an ending and goes when
// the story leaves the ending (an answer rewinds it).
#include <cstddef>
#include <optional>

namespace engine {
class Button;
}

namespace game {

class Feed;
class SelectItem;

class EndingFocus {
public:
    explicit EndingFocus(Feed& feed);

    // Once a frame: off the ending the focus goes.
    void Update(bool isEnd);
    // One choice older (-1, Up) or newer (+1, Down); the first press shows the focus on the
    // newest choice.
    void Move(int step);
    // Shows the focus on the newest choice unless it shows already.
    void ShowFocus();
    bool IsShown() const { return focused.has_value(); }
    // The focused choice's answer button `which` (1 or 2), or its offered answer for 0; null
    // without a focus.
    engine::Button* Button(int which) const;
    // The feed index of the focused choice.
    std::optional<size_t> FocusedItem() const { return focused; }

private:
    SelectItem* ChoiceAt(size_t index) const;
    std::optional<size_t> NextChoice(size_t from, int step) const;
    std::optional<size_t> NewestChoice() const;
    void FocusOn(size_t index);
    void Clear();

    Feed& feed;
    std::optional<size_t> focused;
};

} // namespace game
