#pragma once
// A decoded sound, ready to play on a mixer channel. Chunk is null in silent mode, where only
// the length is known (and only for WAV files; other clips count as zero seconds long).
struct Mix_Chunk;

namespace engine {

struct AudioClip {
    Mix_Chunk* Chunk = nullptr;
    double LengthSeconds = 0;
};

} // namespace engine
