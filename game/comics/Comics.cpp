#include "game/comics/Comics.h"

#include <algorithm>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/PictureCache.h"
#include "game/settings/Language.h"

namespace game {

void Comics::Awake() { IsComicsVisible = true; }

void Comics::Start() {
    ChooseSet();
    if (auto* tap = GetComponent<engine::Button>()) tap->onClick.AddListener([this] { Next(); });
    if (CloseItem) CloseItem->onClick.AddListener([this] { Close(); });
    canvasGroup = GetComponent<engine::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    UpdateGui();
    SetComicsImage(0);
    mode = Mode::ShowComics;
}

// Set 3 takes its pictures from the second group and set 2 from the third.
engine::GameObject* Comics::GroupOf(int comicsIndex) const {
    if (comicsIndex == 3) return ComicsItem2.Get();
    if (comicsIndex == 2) return ComicsItem3.Get();
    return ComicsItem1.Get();
}

void Comics::ChooseSet() {
    auto text = [](const char* key) { return Language::GetLocalization(key); };
    if (ComicsIndex == 3) {
        texts = {text("Comics/comics_03_00_00"), text("Comics/comics_03_01_00")};
    } else if (ComicsIndex == 2) {
        texts = {text("Comics/comics_02_00_00"), text("Comics/comics_02_01_00")};
    } else {
        texts = {text("Comics/comics_01_00_00") + "\n" + text("Comics/comics_01_00_01"), text("Comics/comics_01_01_00"),
                 text("Comics/comics_01_02_00"), text("Comics/comics_01_03_00")};
    }
    images.clear();
    if (engine::GameObject* group = GroupOf(ComicsIndex))
        for (auto& child : group->Children())
            if (child->GetComponent<engine::Image>()) images.push_back(child.get());
}

// Textures for the two pictures the viewer holds first (it asks for the second as it opens),
// and the first picture decoded: the textures made early cost the peak memory nothing, since the
// comic holds both anyway, where the second picture decoded at once too would cost 9.4 MB more.
void Comics::PrepareOpening(int comicsIndex) const {
    engine::GameObject* group = GroupOf(comicsIndex);
    if (!group) return;
    auto& cache = engine::PictureCache::Instance();
    int reserved = 0;
    for (auto& child : group->Children()) {
        auto* picture = child->GetComponent<engine::Image>();
        if (!picture) continue;
        cache.ReserveTexture(picture->sprite());
        if (reserved == 0) cache.Request(picture->sprite());
        if (++reserved == 2) return;
    }
}

void Comics::UpdateGui() {
    engine::Rect canvas = CanvasTransform ? CanvasTransform->rect() : engine::Rect{};
    width = canvas.width;
    height = canvas.height;
    if (ContentTransform) {
        bool turned = width < height && engine::Application::screenTurns();
        ContentTransform->SetSizeDelta(turned ? engine::Vector2{height, width} : engine::Vector2{width, height});
        ContentTransform->SetRotation(turned ? 90.0f : 0.0f);
    }
    if (!TextItem) return;
    // The caption takes the height of the set's tallest caption.
    std::string shown = TextItem->text();
    float tallest = 0;
    for (const std::string& caption : texts) {
        TextItem->SetText(caption);
        tallest = std::max(tallest, TextItem->preferredHeight());
    }
    TextItem->rectTransform()->SetHeight(tallest);
    if (BackItem) BackItem->SetHeight(tallest + 50);
    TextItem->SetText(shown);
}

const std::string& Comics::PicturePath(int index) const {
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(images.size())) return none;
    auto* picture = images[static_cast<size_t>(index)]->GetComponent<engine::Image>();
    return picture ? picture->sprite() : none;
}

// A fade towards a page waits while its picture is still being decoded (only the window does
// not wait for pictures), so the picture does not pop in half way; and one frame more once it
// came, in which the renderer starts its texture while the picture is not yet drawn.
bool Comics::IsWaitingForPicture() {
    const std::string& path = PicturePath(currentImageIndex);
    auto& cache = engine::PictureCache::Instance();
    if (path.empty() || cache.waitsForPending() || cache.IsReady(path)) return std::exchange(waitedForPicture, false);
    waitedForPicture = true;
    return true;
}

void Comics::RequestPicture(int index) const { engine::PictureCache::Instance().Request(PicturePath(index)); }

void Comics::ReleasePicture(int index) const {
    const std::string& path = PicturePath(index);
    if (!path.empty()) engine::PictureCache::Instance().Release(path);
}

void Comics::SetComicsImage(int index) {
    if (currentImageIndex >= 0 && currentImageIndex != index) ReleasePicture(currentImageIndex);
    RequestPicture(index);
    RequestPicture(index + 1);
    if (image) engine::Destroy(image);
    image = nullptr;
    imageTransform = nullptr;
    currentImageIndex = index;
    zoom = 1;
    if (TextItem && index < static_cast<int>(texts.size())) TextItem->SetText(texts[static_cast<size_t>(index)]);
    ShowPageCount();
    if (index >= static_cast<int>(images.size()) || !ContentItem) return;
    image = engine::Instantiate(*images[static_cast<size_t>(index)], ContentItem->gameObject());
    imageTransform = image->rectTransform();
    imageY = imageTransform->anchoredPosition().y;
}

void Comics::Update() {
    if (mode == Mode::None) return;
    if (CanvasTransform) {
        engine::Rect canvas = CanvasTransform->rect();
        if (canvas.width != width || canvas.height != height) UpdateGui();
    }
    if (imageTransform) imageTransform->SetLocalScale(imageTransform->localScale() * 1.00015f);
    zoom *= 1.00015f;
    ReadKeys();
    RunStep(engine::Time::deltaTime(), engine::Time::time());
    FitImage();
    ShowHint(engine::Time::deltaTime());
}

void Comics::RunStep(float d, float now) {
    switch (mode) {
    case Mode::ShowComics:
        if (IsWaitingForPicture()) break;
        if (canvasGroup) canvasGroup->alpha = std::min(1.0f, canvasGroup->alpha + 2 * d);
        if (!canvasGroup || canvasGroup->alpha >= 1) {
            beginTicks = now;
            mode = Mode::WaitComics;
            MakeQueuedTurn();
        }
        break;
    case Mode::WaitComics:
        if (now - beginTicks >= 7) TurnBy(1);
        break;
    case Mode::FadeToBlack: {
        float alpha = BlackItem ? std::min(1.0f, BlackItem->color().a + 2 * d) : 1;
        SetBlackAlpha(alpha);
        if (alpha >= 1) {
            SetComicsImage(targetIndex);
            mode = Mode::FadeFromBlack;
        }
        break;
    }
    case Mode::FadeFromBlack: {
        if (IsWaitingForPicture()) break;
        float alpha = BlackItem ? std::max(0.0f, BlackItem->color().a - 2 * d) : 0;
        SetBlackAlpha(alpha);
        if (alpha <= 0) {
            beginTicks = now;
            mode = Mode::WaitComics;
            MakeQueuedTurn();
        }
        break;
    }
    case Mode::HideComics:
        if (canvasGroup) canvasGroup->alpha = std::max(0.0f, canvasGroup->alpha - 2 * d);
        if (!canvasGroup || canvasGroup->alpha <= 0) {
            if (canvasGroup) {
                canvasGroup->blocksRaycasts = false;
                canvasGroup->interactable = false;
            }
            IsComicsVisible = false;
            ReleasePicture(currentImageIndex);
            ReleasePicture(currentImageIndex + 1);
            if (image) engine::Destroy(image);
            image = nullptr;
            imageTransform = nullptr;
            mode = Mode::None;
        }
        break;
    case Mode::None: break;
    }
}

// ---- the reader's controls ---------------------------------------------------------------

void Comics::ReadKeys() {
    using engine::Input;
    using engine::KeyCode;
    if (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::Back)) Close();
    for (KeyCode key : {KeyCode::Right, KeyCode::PageDown, KeyCode::Space, KeyCode::Return})
        if (Input::GetKeyDown(key)) Next();
    for (KeyCode key : {KeyCode::Left, KeyCode::PageUp})
        if (Input::GetKeyDown(key)) Previous();
}

namespace {
bool IsFading(Comics::Mode mode) {
    return mode == Comics::Mode::ShowComics || mode == Comics::Mode::FadeToBlack || mode == Comics::Mode::FadeFromBlack;
}
} // namespace

void Comics::Next() {
    if (IsFading(mode)) queuedTurns = std::min(queuedTurns + 1, static_cast<int>(texts.size()));
    else if (mode == Mode::WaitComics) TurnBy(1);
}

void Comics::Previous() {
    if (IsFading(mode)) queuedTurns = std::max(queuedTurns - 1, -static_cast<int>(texts.size()));
    else if (mode == Mode::WaitComics) TurnBy(-1);
}

void Comics::Close() {
    if (mode == Mode::None) return;
    queuedTurns = 0;
    mode = Mode::HideComics;
}

// From a held page: on to the next page through black, back to the one before, or, past the
// last page, out. Back from the first page stays.
void Comics::TurnBy(int pages) {
    int to = currentImageIndex + pages;
    if (to < 0) return;
    if (to >= static_cast<int>(texts.size())) {
        Close();
        return;
    }
    targetIndex = to;
    mode = Mode::FadeToBlack;
}

// A fade has ended on a held page: the next turn asked for during it is made now.
void Comics::MakeQueuedTurn() {
    if (queuedTurns == 0) return;
    int pages = queuedTurns > 0 ? 1 : -1;
    queuedTurns -= pages;
    TurnBy(pages);
}

void Comics::ShowPageCount() {
    if (!PageItem) return;
    PageItem->SetText(std::to_string(currentImageIndex + 1) + " / " + std::to_string(texts.size()));
}

// A picture that does not reach both edges of the content at its placed height is scaled up to
// the content's height and centred.
void Comics::FitImage() {
    if (!imageTransform || !ContentTransform) return;
    if (IsUprightFit()) {
        FitToWidth();
        return;
    }
    float h = imageTransform->rect().height;
    float c = ContentTransform->rect().height;
    if (h > 0 && (imageY - h / 2 > -c / 2 || imageY + h / 2 < c / 2)) {
        float s = c / h;
        if (imageTransform->localScale().x < s) imageTransform->SetLocalScale({s, s, s});
        engine::Vector3 p = imageTransform->anchoredPosition3D();
        imageTransform->SetAnchoredPosition3D({p.x, 0, p.z});
    } else {
        engine::Vector3 p = imageTransform->anchoredPosition3D();
        imageTransform->SetAnchoredPosition3D({p.x, imageY, p.z});
    }
}

// An upright window that does not turn: the landscape picture stands upright, as wide as the
// window, centred, and zooms slowly from there.
bool Comics::IsUprightFit() const { return width < height && !engine::Application::screenTurns(); }

void Comics::FitToWidth() {
    float w = imageTransform->rect().width;
    float s = (w > 0 ? ContentTransform->rect().width / w : 1) * zoom;
    imageTransform->SetLocalScale({s, s, s});
    engine::Vector3 p = imageTransform->anchoredPosition3D();
    imageTransform->SetAnchoredPosition3D({p.x, 0, p.z});
}

// The hint that a tap moves on: on the opening comic's first page only, so a player meets it
// once, at the first start; it fades out with the first turn.
void Comics::ShowHint(float d) {
    if (!HintItem) return;
    bool shown = ComicsIndex == 1 && currentImageIndex == 0 && mode != Mode::HideComics;
    hintAlpha = shown ? std::min(1.0f, hintAlpha + 2 * d) : std::max(0.0f, hintAlpha - 4 * d);
    HintItem->alpha = hintAlpha;
}

void Comics::SetBlackAlpha(float alpha) {
    if (!BlackItem) return;
    engine::Color c = BlackItem->color();
    BlackItem->SetColor({c.r, c.g, c.b, alpha});
}

void Comics::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Reference("TextItem", TextItem);
    v.Reference("BlackItem", BlackItem);
    v.Reference("BackItem", BackItem);
    v.Reference("ComicsItem1", ComicsItem1);
    v.Reference("ComicsItem2", ComicsItem2);
    v.Reference("ComicsItem3", ComicsItem3);
    v.Reference("ContentItem", ContentItem);
    v.Reference("ContentTransform", ContentTransform);
    v.Reference("CloseItem", CloseItem);
    v.Reference("PageItem", PageItem);
    v.Reference("HintItem", HintItem);
    v.Field("ComicsIndex", ComicsIndex);
}

} // namespace game
