#pragma once
// The app's one sound output: SDL_mixer opened once, on first use or by Open(). When no audio
// device can be opened the system runs silent: clips still "play" for their length, nothing is
// heard, and nothing fails. Clips are loaded by path relative to the assets folder (OGG or
// WAV), decoded once and kept until Close(); a missing clip gives null and one message on
// stderr. A clip loaded as a stream (LoadStream, for music) is not decoded whole: it plays as
// the mixer's one music stream, read from the file as it plays, so only one streamed clip
// plays at a time and starting another stops the first. Channels, and the music stream as
// MusicChannel, belong to the AudioSource that started them, by its id, until another source
// takes them. The music stream set to volume 0 (music switched off) is paused, so nothing is
// decoded or mixed for it; set audible again, it goes on from where it would be had it played
// on unheard all the while (a looping one wrapped round, one that would have ended is over).
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSystem {
public:
    static constexpr int ChannelCount = 32;
    // The channel number that stands for the music stream.
    static constexpr int MusicChannel = ChannelCount;

    static AudioSystem& Instance();
    ~AudioSystem();

    // Opens the device if not yet tried; returns whether sound is heard.
    bool Open();
    // Starts silent without trying a device (tests of the silent path).
    void OpenSilent();
    void Close();
    bool isOpen() const { return opened; }
    bool isSilent() const { return !device; }

    // Until set, clips are found under Resources::assetsFolder().
    void SetAssetsFolder(std::filesystem::path folder);
    const AudioClip* Load(const std::string& path);
    const AudioClip* LoadStream(const std::string& path);
    // Whether a clip was loaded (or tried) already, so that playing it reads no file.
    bool IsLoaded(const std::string& path) const { return clips.contains(path) || streams.contains(path); }

    // Starts `clip` from its beginning for `owner`; returns the channel, or -1.
    int Play(const AudioClip& clip, bool loop, float volume, uint64_t owner);
    void Stop(int channel, uint64_t owner);
    bool IsPlaying(int channel, uint64_t owner) const;
    void SetVolume(int channel, uint64_t owner, float volume);

    static uint64_t NewOwnerId() { return ++lastOwnerId; }
    // Whether the music stream is paused because its volume is 0.
    bool isMusicResting() const { return music.Resting; }
    // The clock, in seconds, by which a resting stream's time goes on (steady time unless set).
    void SetClockForTesting(std::function<double()> clock);

private:
    AudioSystem() = default;
    bool Owns(int channel, uint64_t owner) const;
    std::filesystem::path FolderInUse() const;
    const AudioClip* Find(const std::string& path, bool stream);
    AudioClip Decode(const std::filesystem::path& file, std::string& error) const;
    AudioClip OpenStream(const std::filesystem::path& file, std::string& error) const;
    int PlayStream(const AudioClip& clip, bool loop, float volume, uint64_t owner);
    void SetMusicVolume(float volume);
    void RestMusic();
    void WakeMusic();
    // Where a resting stream would be now, in seconds; past its length when it would have ended.
    double RestingMusicPosition() const;

    static inline uint64_t lastOwnerId = 0;
    bool opened = false;
    bool device = false;
    std::filesystem::path assets;
    std::map<std::string, std::unique_ptr<AudioClip>> clips; // null entries remember failures
    std::map<std::string, std::unique_ptr<AudioClip>> streams;
    std::vector<uint64_t> channelOwners; // one more than the mixer's channels: the last is music
    struct MusicState {
        Mix_Music* Playing = nullptr;
        bool Loop = false;
        double Length = 0;
        bool Resting = false;
        double RestingFrom = 0;  // its position when it was paused, in seconds
        double RestingSince = 0; // the clock then
    } music;
    std::function<double()> clock;
};

} // namespace engine
