#pragma once
// Extra fields for one object's entry in the state dump, added by the dump's hooks. Values are
// kept as JSON text so that code outside engine/scene needs no JSON library; AddJson takes text
// that is already JSON (an invalid text is written as a string holding it, marked as such).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class DumpFields {
public:
    void Add(const std::string& key, bool value);
    void Add(const std::string& key, int64_t value);
    void Add(const std::string& key, int value) { Add(key, static_cast<int64_t>(value)); }
    void Add(const std::string& key, double value);
    void Add(const std::string& key, const std::string& value);
    void Add(const std::string& key, const char* value) { Add(key, std::string(value)); }
    void AddJson(const std::string& key, std::string jsonText);

    // Pairs of key and JSON text, in the order added.
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries; }

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

} // namespace engine
