#pragma once
// The browser build's lasting storage: one folder of the in-memory file system kept in the
// browser's IndexedDB (emscripten's IDBFS). Mount reads what was kept into the folder, then
// calls `ready`; every atomic file write (FileIO) flushes the folder back, so a save is kept as
// soon as the browser has stored it. A browser that refuses to store (private mode, a full
// quota) is remembered: the next write reports it as a full disk, and the flush is tried again.
// Only in the browser build (__EMSCRIPTEN__).
#ifdef __EMSCRIPTEN__
#include <string>

namespace engine {

class WebStorage {
public:
    static void Mount(const std::string& folder, void (*ready)());
    // Starts storing the folder's changes; a flush asked for while one runs follows it.
    static void Flush();
    // True once the browser refused to read or store the folder, until a flush succeeds.
    static bool IsRefusing();
    // Flushes finished since the page loaded (for tests).
    static int FinishedFlushes();
};

} // namespace engine
#endif
