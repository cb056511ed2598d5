#pragma once
// The scene objects the game drives, set by reference in the scene file. Listed here once: the
// fields, and the names the scene file, the headless `click` command and the dump know them by.
#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace game {

struct GameScene {
    template <class T>
    using Ref = engine::Ref<T>;

    // The start-up pictures.
    Ref<engine::Image> Splash;
    Ref<engine::Image> Tittle1;
    Ref<engine::Image> Tittle2;
    // The feed: its content under the scroll view, and the scroll bar.
    Ref<engine::RectTransform> Content;
    Ref<engine::ScrollRect> Scroll;
    Ref<engine::CanvasGroup> ScrollBar;
    // The "new messages" cue at the bottom of the view.
    Ref<engine::Button> NewMessages;
    // Templates, copied for each feed item, trail, comics viewer and audio player.
    Ref<engine::GameObject> TextItem;
    Ref<engine::GameObject> SelectItem;
    Ref<engine::GameObject> WaitItem;
    Ref<engine::GameObject> FinalItem;
    Ref<engine::GameObject> TrailItem;
    Ref<engine::GameObject> ComicsItem;
    Ref<engine::GameObject> Music;
    Ref<engine::GameObject> MessageSound;
    Ref<engine::GameObject> ButtonSound;
    // The settings panel and its buttons.
    Ref<engine::Button> OpenSettings;
    Ref<engine::Button> CloseSettings;
    Ref<engine::CanvasGroup> Settings;
    Ref<engine::Button> MusicButton;
    Ref<engine::Button> SoundButton;
    Ref<engine::Button> RateButton;
    Ref<engine::Button> LanguageButton;
    Ref<engine::Button> TextSizeButton;
    // The endings found, opened from the settings panel.
    Ref<engine::Button> EndingsButton;
    Ref<engine::CanvasGroup> Endings;
    Ref<engine::Text> EndingsList;
    Ref<engine::Button> EndingsComics2;
    Ref<engine::Button> EndingsComics3;
    Ref<engine::Button> CloseEndings;
    // The line that says what a button did (settings/Toast).
    Ref<engine::CanvasGroup> Toast;
    // The first-run language panel.
    Ref<engine::CanvasGroup> Language;
    Ref<engine::Button> EnglishLanguage;
    Ref<engine::Button> RussianLanguage;
    // The hidden developer panel.
    Ref<engine::CanvasGroup> Cheats;
    Ref<engine::Button> CheatsCrashButton;
    Ref<engine::Button> CloseCheats;

    void DescribeScene(engine::FieldVisitor& v) {
        v.Reference("Splash", Splash);
        v.Reference("Tittle1", Tittle1);
        v.Reference("Tittle2", Tittle2);
        v.Reference("Content", Content);
        v.Reference("Scroll", Scroll);
        v.Reference("ScrollBar", ScrollBar);
        v.Reference("NewMessages", NewMessages);
        v.Reference("TextItem", TextItem);
        v.Reference("SelectItem", SelectItem);
        v.Reference("WaitItem", WaitItem);
        v.Reference("FinalItem", FinalItem);
        v.Reference("TrailItem", TrailItem);
        v.Reference("ComicsItem", ComicsItem);
        v.Reference("Music", Music);
        v.Reference("MessageSound", MessageSound);
        v.Reference("ButtonSound", ButtonSound);
        v.Reference("OpenSettings", OpenSettings);
        v.Reference("CloseSettings", CloseSettings);
        v.Reference("Settings", Settings);
        v.Reference("MusicButton", MusicButton);
        v.Reference("SoundButton", SoundButton);
        v.Reference("RateButton", RateButton);
        v.Reference("LanguageButton", LanguageButton);
        v.Reference("TextSizeButton", TextSizeButton);
        v.Reference("EndingsButton", EndingsButton);
        v.Reference("Endings", Endings);
        v.Reference("EndingsList", EndingsList);
        v.Reference("EndingsComics2", EndingsComics2);
        v.Reference("EndingsComics3", EndingsComics3);
        v.Reference("CloseEndings", CloseEndings);
        v.Reference("Toast", Toast);
        v.Reference("Language", Language);
        v.Reference("EnglishLanguage", EnglishLanguage);
        v.Reference("RussianLanguage", RussianLanguage);
        v.Reference("Cheats", Cheats);
        v.Reference("CheatsCrashButton", CheatsCrashButton);
        v.Reference("CloseCheats", CloseCheats);
    }
};

} // namespace game
