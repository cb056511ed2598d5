#pragma once
// The comics viewer: a copy of the scene's viewer template, made by Game::ShowComics, plays one
// set of pictures with captions full-screen — fade in, hold each picture 7 s, fade through black
// to the next, fade out — then hides itself for good. The reader may go faster: a tap on the
// picture, Right, PageDown, Space or Enter turns to the next page (after the last: closes); Left
// or PageUp turns back; the close button, Escape and the back key close the viewer. A turn asked
// for during a fade is kept and made when the fade ends. The page count ("2 / 4") stands in a
// corner; on the opening comic's first page a quiet hint says that a tap moves on. On a screen
// that turns with the device (a phone) the pictures are shown in landscape: on an upright screen
// the content is turned by 90 degrees. A window that cannot be turned (a desktop, a browser)
// shows them upright, fitted to its width. While visible it covers the conversation and takes
// all touches; IsComicsVisible is true from its creation until it hid.
// Each picture is decoded off the frame while the one before it shows, and a picture no longer
// shown is released, so the viewer holds at most two of its large pictures at a time. A fade in
// to a page waits until its picture is decoded.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

class Comics final : public engine::ComponentBase<Comics, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Comics"; }
    static inline bool IsComicsVisible = false;

    // Set in the template.
    engine::Ref<engine::Text> TextItem;
    engine::Ref<engine::Image> BlackItem;
    engine::Ref<engine::RectTransform> BackItem;
    engine::Ref<engine::GameObject> ComicsItem1;
    engine::Ref<engine::GameObject> ComicsItem2;
    engine::Ref<engine::GameObject> ComicsItem3;
    engine::Ref<engine::RectTransform> ContentItem;
    engine::Ref<engine::RectTransform> ContentTransform;
    engine::Ref<engine::Button> CloseItem;
    engine::Ref<engine::Text> PageItem;
    engine::Ref<engine::CanvasGroup> HintItem;

    // Set by Game::ShowComics.
    int ComicsIndex = 1;
    engine::RectTransform* CanvasTransform = nullptr;

    enum class Mode { None, ShowComics, WaitComics, FadeToBlack, FadeFromBlack, HideComics };
    Mode comicsMode() const { return mode; }
    int CurrentImageIndex() const { return currentImageIndex; }
    const std::vector<std::string>& Texts() const { return texts; }
    // Turns asked for and not yet made (during a fade).
    int QueuedTurns() const { return queuedTurns; }

    // On the viewer's template, at load: has textures made for the first two pictures of set
    // `comicsIndex`, and the first decoded, ahead of the viewer's opening.
    void PrepareOpening(int comicsIndex) const;

    // The reader's controls: one page on (after the last: close), one page back, close.
    void Next();
    void Previous();
    void Close();

    void Awake() override;
    void Start() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

private:
    engine::GameObject* GroupOf(int comicsIndex) const;
    void ChooseSet();
    void UpdateGui();
    void SetComicsImage(int index);
    void RunStep(float d, float now);
    void FitImage();
    void SetBlackAlpha(float alpha);
    void ReadKeys();
    void TurnBy(int pages);
    void MakeQueuedTurn();
    void ShowPageCount();
    void ShowHint(float d);
    bool IsUprightFit() const;
    void FitToWidth();
    const std::string& PicturePath(int index) const;
    void RequestPicture(int index) const;
    bool IsWaitingForPicture();
    void ReleasePicture(int index) const;

    std::vector<engine::GameObject*> images;
    std::vector<std::string> texts;
    engine::CanvasGroup* canvasGroup = nullptr;
    engine::GameObject* image = nullptr;
    engine::RectTransform* imageTransform = nullptr;
    float imageY = 0;
    float width = 0;
    float height = 0;
    int currentImageIndex = -1;
    Mode mode = Mode::None;
    float beginTicks = 0;
    // The slow zoom of the picture shown, from 1 when it was placed.
    float zoom = 1;
    float hintAlpha = 0;
    // The page the fade through black leads to.
    int targetIndex = 0;
    int queuedTurns = 0;
    bool waitedForPicture = false;
};

} // namespace game
