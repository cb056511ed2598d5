#pragma once
// The app's one sound output: SDL_mixer opened once, on first use or by Open(). When no audio
// device can be opened the system runs silent: clips still "play" for their length, nothing is
// heard, and nothing fails. Clips are loaded by path relative to the assets folder (OGG or
// WAV), decoded once and kept until Close(); a missing clip gives null and one message on
// stderr. Channels belong to the AudioSource that started them, by its id, until another
// source takes them. Main thread only.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSystem {
public:
    static constexpr int ChannelCount = 32;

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

    // Starts `clip` from its beginning for `owner`; returns the channel, or -1.
    int Play(const AudioClip& clip, bool loop, float volume, uint64_t owner);
    void Stop(int channel, uint64_t owner);
    bool IsPlaying(int channel, uint64_t owner) const;
    void SetVolume(int channel, uint64_t owner, float volume);

    static uint64_t NewOwnerId() { return ++lastOwnerId; }

private:
    AudioSystem() = default;
    bool Owns(int channel, uint64_t owner) const;
    std::filesystem::path FolderInUse() const;
    AudioClip Decode(const std::filesystem::path& file, std::string& error) const;

    static inline uint64_t lastOwnerId = 0;
    bool opened = false;
    bool device = false;
    std::filesystem::path assets;
    std::map<std::string, std::unique_ptr<AudioClip>> clips; // null entries remember failures
    std::vector<uint64_t> channelOwners;
};

} // namespace engine
