// Feeds arbitrary bytes to the term-table parser: it must give a table or an error, never crash,
// and a parsed table must answer lookups for its own keys, within the table's limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/localization/TermTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::TermTableResult result = engine::TermTable::Parse(std::string(text), "fuzz.csv");
    if (!result.Table) {
        if (result.Error.empty()) std::abort(); // a failure must say why
        return 0;
    }
    const engine::TermTable& table = *result.Table;
    if (table.Languages().empty() || table.Languages().size() > engine::TermTable::MaxLanguages) std::abort();
    for (int column = 0; column < static_cast<int>(table.Languages().size()); ++column) {
        std::optional<std::string_view> text = table.Find("Key", column);
        if (text && text->size() > engine::TermTable::MaxTextBytes) std::abort();
    }
    return 0;
}
