#include "game/comics/Comics.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/PictureCache.h"
#include "game/settings/Language.h"

namespace game {

void Comics::Awake() { IsComicsVisible = true; }

void Comics::Start() {
    ChooseSet();
    canvasGroup = GetComponent<engine::CanvasGroup>();
    if (canvasGroup) canvasGroup->alpha = 0;
    UpdateGui();
    SetComicsImage(0);
    mode = Mode::ShowComics;
}

// Set 3 takes its pictures from the second group and set 2 from the third.
void Comics::ChooseSet() {
    auto text = [](const char* key) { return Language::GetLocalization(key); };
    engine::GameObject* group = nullptr;
    if (ComicsIndex == 3) {
        group = ComicsItem2.Get();
        texts = {text("Comics/comics_03_00_00"), text("Comics/comics_03_01_00")};
    } else if (ComicsIndex == 2) {
        group = ComicsItem3.Get();
        texts = {text("Comics/comics_02_00_00"), text("Comics/comics_02_01_00")};
    } else {
        group = ComicsItem1.Get();
        texts = {text("Comics/comics_01_00_00") + "\n" + text("Comics/comics_01_00_01"), text("Comics/comics_01_01_00"),
                 text("Comics/comics_01_02_00"), text("Comics/comics_01_03_00")};
    }
    images.clear();
    if (group)
        for (auto& child : group->Children())
            if (child->GetComponent<engine::Image>()) images.push_back(child.get());
}

void Comics::UpdateGui() {
    engine::Rect canvas = CanvasTransform ? CanvasTransform->rect() : engine::Rect{};
    width = canvas.width;
    height = canvas.height;
    if (ContentTransform) {
        bool landscape = width >= height;
        ContentTransform->SetSizeDelta(landscape ? engine::Vector2{width, height} : engine::Vector2{height, width});
        ContentTransform->SetRotation(landscape ? 0.0f : 90.0f);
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
    if (TextItem && index < static_cast<int>(texts.size())) TextItem->SetText(texts[static_cast<size_t>(index)]);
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
    RunStep(engine::Time::deltaTime(), engine::Time::time());
    FitImage();
}

void Comics::RunStep(float d, float now) {
    int pictures = static_cast<int>(texts.size());
    switch (mode) {
    case Mode::ShowComics:
        if (canvasGroup) canvasGroup->alpha = std::min(1.0f, canvasGroup->alpha + 2 * d);
        if (!canvasGroup || canvasGroup->alpha >= 1) {
            beginTicks = now;
            mode = Mode::WaitComics;
        }
        break;
    case Mode::WaitComics:
        if (now - beginTicks >= 7) mode = currentImageIndex < pictures - 1 ? Mode::FadeToBlack : Mode::HideComics;
        break;
    case Mode::FadeToBlack: {
        float alpha = BlackItem ? std::min(1.0f, BlackItem->color().a + 2 * d) : 1;
        SetBlackAlpha(alpha);
        if (alpha >= 1) {
            SetComicsImage(currentImageIndex + 1);
            mode = Mode::FadeFromBlack;
        }
        break;
    }
    case Mode::FadeFromBlack: {
        float alpha = BlackItem ? std::max(0.0f, BlackItem->color().a - 2 * d) : 0;
        SetBlackAlpha(alpha);
        if (alpha <= 0) {
            beginTicks = now;
            mode = Mode::WaitComics;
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

// A picture that does not reach both edges of the content at its placed height is scaled up to
// the content's height and centred.
void Comics::FitImage() {
    if (!imageTransform || !ContentTransform) return;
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
    v.Field("ComicsIndex", ComicsIndex);
}

} // namespace game
