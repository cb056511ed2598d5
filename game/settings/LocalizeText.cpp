/*
 * The label is looked up once in Awake, and a refresh that finds no label does nothing.
 */
#include "game/settings/LocalizeText.h"

#include "engine/ui/Text.h"

namespace game {

void LocalizeText::Awake() {
    text = GetComponent<engine::Text>();
    handler = Language::AddOnLanguageChanged([this] { Game_OnLanguageChanged(); });
}

void LocalizeText::OnEnable() { Game_OnLanguageChanged(); }

void LocalizeText::OnDestroy() {
    // Zero means no handler is registered. The handler captures this object, so it must be removed
    // before the object goes.
    if (handler != 0) Language::RemoveOnLanguageChanged(handler);
    handler = 0;
}

void LocalizeText::Game_OnLanguageChanged() {
    if (text) text->SetText(Language::GetLocalization(mTerm));
}

void LocalizeText::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("mTerm", mTerm);
}

} // namespace game
