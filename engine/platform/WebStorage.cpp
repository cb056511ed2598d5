#ifdef __EMSCRIPTEN__
#include "engine/platform/WebStorage.h"

#include "engine/io/FileIO.h"

#include <emscripten.h>

namespace {
void (*whenReady)() = nullptr;
bool isRefusing = false;
bool isUnmounted = false; // no IndexedDB folder at all: nothing a flush does is kept
bool isFlushing = false;
bool isFlushAsked = false;
int finishedFlushes = 0;
} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void relay_storage_mounted(int failed);
EMSCRIPTEN_KEEPALIVE void relay_storage_flushed(int failed);
}

// IDBFS keeps a folder of the in-memory file system in IndexedDB. A browser without it (or
// one that refuses it) still plays, from an empty folder; its saves are refused.
EM_JS(void, relay_storage_mount, (const char* folder), {
    var path = UTF8ToString(folder);
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn("relay: the browser's storage cannot be used: " + e);
        _relay_storage_mounted(2);
        return;
    }
    FS.syncfs(true, function(error) {
        if (error) console.warn("relay: the browser's storage cannot be read: " + error);
        _relay_storage_mounted(error ? 1 : 0);
    });
});

EM_JS(void, relay_storage_flush, (), {
    FS.syncfs(false, function(error) {
        if (error) console.warn("relay: the browser refused to store the saves: " + error);
        _relay_storage_flushed(error ? 1 : 0);
    });
});

// 0: read; 1: the browser refused to read it; 2: not mounted.
void relay_storage_mounted(int failed) {
    isRefusing = failed != 0;
    isUnmounted = failed == 2;
    if (whenReady) whenReady();
}

void relay_storage_flushed(int failed) {
    isFlushing = false;
    isRefusing = failed != 0 || isUnmounted;
    ++finishedFlushes;
    if (isFlushAsked) engine::WebStorage::Flush();
}

namespace engine {

void WebStorage::Mount(const std::string& folder, void (*ready)()) {
    whenReady = ready;
    // A file is kept once IndexedDB has it; a refusal is seen a flush late.
    SetKeepWrittenFile([]() -> const char* {
        bool wasRefusing = IsRefusing();
        Flush();
        return wasRefusing ? "the browser refused to store it" : nullptr;
    });
    relay_storage_mount(folder.c_str());
}

void WebStorage::Flush() {
    if (isFlushing) {
        isFlushAsked = true;
        return;
    }
    isFlushAsked = false;
    isFlushing = true;
    relay_storage_flush();
}

bool WebStorage::IsRefusing() { return isRefusing; }

int WebStorage::FinishedFlushes() { return finishedFlushes; }

} // namespace engine
#endif
