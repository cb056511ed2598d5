#pragma once
// A sound ready to play: decoded whole into Chunk (for a mixer channel), or opened as Music
// (the mixer's one music stream, read from the file while it plays). Both are null in silent
// mode, where only the length is known (and only for WAV files; other clips count as zero
// seconds long).
struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

struct AudioClip {
    Mix_Chunk* Chunk = nullptr;
    Mix_Music* Music = nullptr;
    double LengthSeconds = 0;
};

} // namespace engine
