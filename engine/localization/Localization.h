#pragma once
// The localisation service: the loaded term table, the enabled languages (the table's language
// columns, in column order) and the current language. The current language outlives the run: it
// is written to "language.txt" in the data folder (atomically) whenever it changes, and on start
// the service comes up with the stored language if the table offers it, else the first language.
// The current language may be set to a name the table lacks; texts in it are then empty.
// All operations may be called from any thread.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/localization/TermTable.h"

namespace engine {

class Localization {
public:
    static constexpr const char* LanguageFileName = "language.txt";

    Localization() = default;
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // The process-wide service the game uses.
    static Localization& Instance();
    // Replaces the process-wide service with a fresh one. References to the old one dangle:
    // tests only.
    static void ResetInstance();

    // Reads and parses a term table file. On failure the previous table stays and the error
    // ("<file>:<line>: <fault>") is returned; on success the result is empty.
    std::string LoadTermTable(const std::filesystem::path& path);
    void SetTermTable(TermTable table);
    // Where the current language is kept across runs; reads the stored language.
    void SetDataFolder(const std::filesystem::path& folder);

    std::vector<std::string> Languages() const;
    // Text of a key in the current language; empty for an unknown key or an empty cell.
    std::string Translate(std::string_view key) const;
    // Calls `use` with the table and the current language's column (-1 when the table lacks it)
    // under one lock, for callers that look up many texts at once; nothing may be kept.
    template <class F>
    void UseTable(F&& use) const {
        std::lock_guard lock(mutex);
        use(table, currentColumn);
    }

    std::string CurrentLanguage() const;
    // Sets the current language and stores it in the data folder (when one is set). A failed
    // write keeps the language for this run only.
    void SetCurrentLanguage(std::string language);

private:
    void ApplyStartLanguage();

    mutable std::mutex mutex;
    TermTable table;
    std::filesystem::path dataFolder;
    std::string storedLanguage;
    std::string currentLanguage;
    int currentColumn = -1;
    bool isChosenThisRun = false; // once chosen, a later table or data folder does not override it
};

} // namespace engine
