#pragma once
// Keeps a fixed label in the current language: shows its term each time it is enabled and
// whenever the language changes (also while disabled, so it is right when shown again). Labels
// inside templates are destroyed with their copies, so the handler is removed on destruction.
#include <string>

#include "engine/core/Behaviour.h"
#include "game/settings/Language.h"

namespace engine {
class Text;
}

namespace game {

class LocalizeText final : public engine::ComponentBase<LocalizeText, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "LocalizeText"; }

    LocalizeText() = default;
    LocalizeText(const LocalizeText& other) : ComponentBase(other), mTerm(other.mTerm) {}

    std::string mTerm;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Game_OnLanguageChanged();
    void Describe(engine::FieldVisitor& v) override;

private:
    engine::Text* text = nullptr;
    Language::HandlerId handler = 0;
};

} // namespace game
