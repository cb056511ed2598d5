/*
 * Loads a term table, works out which of its language columns is current and looks texts up there.
 * One mutex guards the table, the language names and the column, which change together so that a
 * lookup never pairs a column with the wrong table. ApplyStartLanguage takes no lock itself and
 * relies on its caller holding it. Table and data folder may be set in either order, as each
 * applies the start language again until SetCurrentLanguage has been called.
 */
#include "engine/localization/Localization.h"

#include "engine/io/FileIO.h"

namespace engine {

namespace {

std::unique_ptr<Localization>& InstanceSlot() {
    static std::unique_ptr<Localization> instance = std::make_unique<Localization>();
    return instance;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

} // namespace

Localization& Localization::Instance() { return *InstanceSlot(); }

void Localization::ResetInstance() { InstanceSlot() = std::make_unique<Localization>(); }

std::string Localization::LoadTermTable(const std::filesystem::path& path) {
    std::optional<std::string> text = ReadTextFile(path);
    if (!text) return path.string() + ": cannot read the term table";
    TermTableResult result = TermTable::Parse(std::move(*text), path.string());
    if (!result.Table) return result.Error;
    // Reading and parsing are done before SetTermTable takes the lock, so lookups in the old table
    // are not held up by them.
    SetTermTable(std::move(*result.Table));
    return {};
}

void Localization::SetTermTable(TermTable newTable) {
    std::lock_guard lock(mutex);
    table = std::move(newTable);
    if (isChosenThisRun)
        currentColumn = table.LanguageIndex(currentLanguage);
    else
        ApplyStartLanguage();
}

void Localization::SetDataFolder(const std::filesystem::path& folder) {
    std::optional<std::string> stored = ReadTextFile(folder / LanguageFileName);
    std::lock_guard lock(mutex);
    dataFolder = folder;
    storedLanguage = stored ? FirstLine(*stored) : std::string();
    if (!isChosenThisRun) ApplyStartLanguage();
}

void Localization::ApplyStartLanguage() {
    const auto& languages = table.Languages();
    int stored = table.LanguageIndex(storedLanguage);
    // With two languages, a stored second one gives column 1 and an unknown one gives 0; an empty
    // table gives -1 and an empty name.
    currentColumn = stored >= 0 ? stored : (languages.empty() ? -1 : 0);
    currentLanguage = currentColumn >= 0 ? languages[currentColumn] : std::string();
}

std::vector<std::string> Localization::Languages() const {
    std::lock_guard lock(mutex);
    return table.Languages();
}

std::string Localization::Translate(std::string_view key) const {
    std::lock_guard lock(mutex);
    // Copied while the lock is held, because another thread may replace the table afterwards.
    return std::string(table.Find(key, currentColumn).value_or(std::string_view()));
}

std::string Localization::CurrentLanguage() const {
    std::lock_guard lock(mutex);
    return currentLanguage;
}

void Localization::SetCurrentLanguage(std::string language) {
    std::lock_guard lock(mutex);
    isChosenThisRun = true;
    // Looked up before the name is moved from on the next line.
    currentColumn = table.LanguageIndex(language);
    currentLanguage = std::move(language);
    storedLanguage = currentLanguage;
    // Written under the lock so that two quick changes reach the file in order.
    if (!dataFolder.empty()) WriteFileAtomically(dataFolder / LanguageFileName, currentLanguage + "\n");
}

} // namespace engine
