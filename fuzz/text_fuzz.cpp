// Texts come from the term table and the story: any bytes must lay out, measure and wrap
// without a crash, at odd sizes and widths too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/text/TextSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool loaded = [] {
        const char* assets = std::getenv("RELAY_ASSETS");
        std::string error;
        return engine::TextSystem::Instance().LoadDefaultFont(assets ? assets : "assets", &error);
    }();
    if (!loaded || size < 2) return 0;
    engine::TextStyle style;
    style.FontSize = 4.0f + static_cast<float>(data[0] % 120);
    style.Alignment = static_cast<engine::TextAlignment>(data[1] % 3);
    float width = static_cast<float>(data[0]) * 3.0f - 20.0f;
    std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    auto& system = engine::TextSystem::Instance();
    system.Layout(text, style, width, 0.5f + static_cast<float>(data[1] % 4) * 0.5f);
    system.PreferredWidth(text, style);
    system.PreferredHeight(text, style, width);
    return 0;
}
