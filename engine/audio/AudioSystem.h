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
//
// Where it rests when quiet (SetRestsWhenQuiet: the window), the device is closed once nothing
// has been heard for RestAfterSeconds (no channel playing, the music stream paused, over or
// absent), so SDL's audio thread stops waking. A sound asked for meanwhile gets its channel at
// once and starts as soon as the device is open again (opening and closing run off the main
// thread: MixerDevice), as does a muted stream set audible; Wake() opens it ahead (the window's
// frames do on a press or a key, so a tapped button's sound starts on time). Update() takes
// those steps, once a frame. Loading a clip while the device rests opens it on the spot, as a
// load may wait. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerDevice.h"

namespace engine {

class AudioSystem {
public:
    static constexpr int ChannelCount = 32;
    // The channel number that stands for the music stream.
    static constexpr int MusicChannel = ChannelCount;
    // How long nothing must have been heard before a device that rests when quiet closes.
    static constexpr double RestAfterSeconds = 5;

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

    // Whether the device closes while nothing is heard (off until set; Close() turns it off).
    void SetRestsWhenQuiet(bool value) { restsWhenQuiet = value; }
    // Once a frame: takes a finished open or close, starts the sounds asked for meanwhile, and
    // lets the device rest once it has been quiet long enough.
    void Update();
    // Opens a resting device ahead of a sound that is likely to come.
    void Wake();
    // Whether the device is closed (or closing) with sound to be had: resting.
    bool isDeviceResting() const { return device && output.state() != MixerDevice::State::Open; }
    // Waits for an open or close in progress, then takes it as Update would (tests).
    void WaitForDevice();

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
    AudioClip Decode(const std::filesystem::path& file, std::string& error);
    AudioClip OpenStream(const std::filesystem::path& file, std::string& error);
    int PlayStream(const AudioClip& clip, bool loop, float volume, uint64_t owner);
    void SetMusicVolume(float volume);
    void RestMusic();
    void WakeMusic();
    bool MusicWantsWaking() const { return music.Playing && music.Resting && music.Halted && music.Level > 0; }
    bool mixerReady() const { return output.isOpen(); }
    // Opens the device for a load (which may wait) when it rests.
    bool MixerForLoad(std::string& error);
    int QueueStart(const AudioClip& clip, bool loop, float volume, uint64_t owner);
    void StartQueued();
    bool IsQueued(int channel) const;
    // Whether anything plays or is about to (the mixer must be ready).
    bool Audible() const;
    void RestWhenQuiet();
    double Now() const;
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
        bool Halted = false;     // the device closed under it: it must be played again
        int Level = 0;           // the mixer volume asked for
    } music;
    struct QueuedStart {
        int Channel;
        Mix_Chunk* Chunk;
        bool Loop;
        int Level;
    };
    std::vector<QueuedStart> queued; // sounds asked for while the device rests
    MixerDevice output{ChannelCount};
    bool restsWhenQuiet = false;
    bool wakeWanted = false;
    double quietSince = -1; // the clock when the device last fell quiet, or -1 while heard
    std::function<double()> clock;
};

} // namespace engine
