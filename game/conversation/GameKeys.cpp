// Game's keyboard: every key stands for a touch and goes through the same operation. 1 and 2
// press an answer button of the newest choice (at an ending, of the newest choice on screen), or
// pick English or Russian on the language panel; Space and Enter are the tap that hurries the next
// message; the arrows are wheel notches; PageUp/PageDown, Home and End glide the feed as a fling
// would. At an ending Up and Down move a focus across the choices that can be answered again,
// and Enter, 1 and 2 answer the focused one (conversation/EndingFocus). Escape and the back key close what is on top: the comic viewer (which reads its own
// keys, game/comics), else the open panel; only with nothing open do they send the app to the
// back. Keys that stand for touches do nothing while a touch could not reach the feed either
// (splash, comics, an open panel).
#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/ui/PointerEventData.h"
#include "game/app/Game.h"
#include "game/comics/Comics.h"
#include "game/items/SelectItem.h"

namespace game {

namespace {
using engine::Input;
using engine::KeyCode;

// A page keeps this much of the last view on screen, so the reader does not lose the line.
constexpr float PageOverlap = 0.15f;

bool IsBlocking(const engine::Ref<engine::CanvasGroup>& panel) { return panel && panel->blocksRaycasts; }

// What a tap on the button does: press, release, click; nothing while it is not interactable.
void PressLikeATap(engine::Button* button) {
    if (!button || !button->IsInteractable()) return;
    engine::PointerEventData e;
    button->OnPointerDown(e);
    button->OnPointerUp(e);
    button->OnPointerClick(e);
}

int PressedAnswerKey() {
    if (Input::GetKeyDown(KeyCode::Digit1)) return 1;
    if (Input::GetKeyDown(KeyCode::Digit2)) return 2;
    return 0;
}
} // namespace

void Game::UpdateKeys() {
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Back)) OnBackKey();
    if (IsLanguagePanelBlocking()) {
        int which = PressedAnswerKey();
        if (which != 0) PressLikeATap(which == 1 ? EnglishLanguage.Get() : RussianLanguage.Get());
        return;
    }
    if (!IsFeedReachable()) return;
    if (IsEnd() && FocusByKeys()) return;
    if (int which = PressedAnswerKey(); which != 0) AnswerByKey(which);
    if (Input::GetKeyDown(KeyCode::Space) || Input::GetKeyDown(KeyCode::Return)) {
        OnPointerDown();
        OnPointerUp();
    }
    ScrollByKeys();
}

void Game::OnBackKey() {
    if (Comics::IsComicsVisible) return; // the viewer closes itself
    if (endingsPanel->IsOpen()) endingsPanel->Close();
    else if (!settings.CloseTopPanel()) engine::Application::MoveToBack();
}

// A touch reaches the feed only when nothing covers it.
bool Game::IsFeedReachable() const {
    if (Comics::IsComicsVisible) return false;
    if (Splash && Splash->raycastTarget) return false;
    return !IsBlocking(Settings) && !IsBlocking(Language) && !IsBlocking(Cheats) && !IsBlocking(Endings);
}

// The choice the answer keys press: the newest unanswered one; at an ending, the newest one on
// screen. A choice scrolled out of sight is first brought back into view, and answered by the
// next press, so nobody answers a question they cannot see.
void Game::AnswerByKey(int which) {
    const std::vector<GameItem>& items = Items();
    for (size_t i = items.size(); i-- > 0;) {
        auto* choice = dynamic_cast<game::SelectItem*>(items[i].GuiItem());
        if (!choice) continue;
        bool onScreen = choice->gameObject()->activeInHierarchy();
        if (IsEnd()) {
            if (!onScreen) continue;
        } else {
            if (choice->Selected() != 0) continue;
            if (!onScreen) {
                feed.GlideTo(feed.EndPosition());
                return;
            }
        }
        PressLikeATap(choice->SelectButton(which));
        return;
    }
}

// At an ending Up and Down move the focus across the choices, and Enter, 1 and 2 answer the
// focused one (Enter: the answer it offers again). True when a key was taken.
bool Game::FocusByKeys() {
    if (Input::GetKeyDown(KeyCode::Up) || Input::GetKeyDown(KeyCode::Down)) {
        endingFocus.Move(Input::GetKeyDown(KeyCode::Up) ? -1 : 1);
        return true;
    }
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (endingFocus.IsShown()) PressLikeATap(endingFocus.Button(0));
        else endingFocus.ShowFocus();
        return true;
    }
    int which = PressedAnswerKey();
    if (which == 0 || !endingFocus.IsShown()) return false;
    PressLikeATap(endingFocus.Button(which));
    return true;
}

void Game::ScrollByKeys() {
    if (!Scroll) return;
    float notch = Input::GetKeyDown(KeyCode::Up) ? 1.0f : Input::GetKeyDown(KeyCode::Down) ? -1.0f : 0.0f;
    if (notch != 0) {
        engine::PointerEventData e;
        e.scrollDelta = {0, notch};
        Scroll->OnScroll(e);
    }
    float page = Height() * (1 - PageOverlap);
    float end = feed.EndPosition();
    float from = ScrollTicks() < 1 ? feed.ScrollTo() : ContentPosition();
    if (Input::GetKeyDown(KeyCode::PageUp)) feed.GlideTo(std::max(0.0f, from - page));
    if (Input::GetKeyDown(KeyCode::PageDown)) feed.GlideTo(std::min(end, from + page));
    if (Input::GetKeyDown(KeyCode::Home)) feed.GlideTo(0);
    if (Input::GetKeyDown(KeyCode::End)) newMessages.GlideToNewest();
}

} // namespace game
