/*
 * Stores the focus as a feed index and looks the choice up on each use, so no item pointer is kept
 * while the feed changes. Move and ShowFocus scan for an answered choice and give it to FocusOn.
 * Update drops an index that no longer names one.
 */
#include "game/conversation/EndingFocus.h"

#include "game/conversation/Feed.h"
#include "game/items/SelectItem.h"

namespace game {

EndingFocus::EndingFocus(Feed& feed) : feed(feed) {}

void EndingFocus::Update(bool isEnd) {
    if (!focused) return;
    if (!isEnd || *focused >= feed.Size() || !ChoiceAt(*focused)) Clear();
}

SelectItem* EndingFocus::ChoiceAt(size_t index) const {
    if (index >= feed.Size()) return nullptr;
    auto* choice = dynamic_cast<SelectItem*>(feed.Items()[index].GuiItem());
    return choice && choice->Selected() != 0 ? choice : nullptr;
}

std::optional<size_t> EndingFocus::NewestChoice() const {
    for (size_t i = feed.Size(); i-- > 0;)
        if (ChoiceAt(i)) return i;
    return std::nullopt;
}

std::optional<size_t> EndingFocus::NextChoice(size_t from, int step) const {
    // Signed, so that a step of -1 from index 0 gives -1 and ends the loop.
    for (long i = static_cast<long>(from) + step; i >= 0 && i < static_cast<long>(feed.Size()); i += step)
        if (ChoiceAt(static_cast<size_t>(i))) return static_cast<size_t>(i);
    return std::nullopt;
}

void EndingFocus::ShowFocus() {
    if (focused) return;
    if (std::optional<size_t> newest = NewestChoice()) FocusOn(*newest);
}

void EndingFocus::Move(int step) {
    if (!focused) {
        ShowFocus();
        return;
    }
    if (std::optional<size_t> next = NextChoice(*focused, step)) FocusOn(*next);
}

void EndingFocus::FocusOn(size_t index) {
    if (focused)
        if (SelectItem* old = ChoiceAt(*focused)) old->SetFocused(false);
    focused = index;
    ChoiceAt(index)->SetFocused(true);
    feed.GlideToItem(index);
}

void EndingFocus::Clear() {
    // Needs a focus to be set; ChoiceAt gives null if the feed shrank below it.
    if (SelectItem* old = ChoiceAt(*focused)) old->SetFocused(false);
    focused.reset();
}

engine::Button* EndingFocus::Button(int which) const {
    SelectItem* choice = focused ? ChoiceAt(*focused) : nullptr;
    if (!choice) return nullptr;
    // For `which` 0, Selected() 1 gives 3 - 1 = 2, and 2 gives 1.
    return choice->SelectButton(which != 0 ? which : 3 - choice->Selected());
}

} // namespace game
