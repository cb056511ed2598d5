/*
 * Loads and caches sounds, plays them through SDL_mixer and can close the output device while
 * nothing is heard. Load and LoadStream fill the caches; Play takes a channel and records its
 * owner, and later calls must name both. While the device is closed, new sounds wait in queued and
 * the music's position is worked out from the clock. Update has to be called repeatedly: it
 * notices when the device has opened, starts what waits and decides when to close it again.
 * Without a device only clip lengths are found, and Play returns -1.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "engine/core/Resources.h"

namespace engine {

namespace {
// Rounds to the mixer's steps of 0 to 128: 0.5 becomes 64, while 0.003 becomes 0 and so counts as
// silent for the music.
int MixerVolume(float volume) {
    float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// Seconds of sound in a chunk decoded to the mixer's output format.
double ChunkSeconds(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    // A frame holds one sample for each channel. At 16 bits, stereo and 44100 Hz it takes 4 bytes,
    // so 176400 bytes last one second.
    double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    return chunk.alen / (bytesPerFrame * frequency);
}

// Without a device nothing can be decoded through the mixer; SDL itself still reads WAV.
double WavSeconds(const std::filesystem::path& file) {
    SDL_AudioSpec wave{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wave, &buffer, &length)) return -1;
    SDL_FreeWAV(buffer);
    double bytesPerFrame = static_cast<double>(SDL_AUDIO_BITSIZE(wave.format) / 8) * wave.channels;
    return bytesPerFrame > 0 && wave.freq > 0 ? length / (bytesPerFrame * wave.freq) : 0;
}
} // namespace

AudioSystem& AudioSystem::Instance() {
    static AudioSystem system;
    return system;
}

AudioSystem::~AudioSystem() { Close(); }

bool AudioSystem::Open() {
    // The first result stands until Close, even a failure, so loading many sounds without a device
    // does not try to open it each time.
    if (opened) return device;
    opened = true;
    // 0 marks a channel without an owner. The music stream has its entry in this table too, at
    // MusicChannel.
    channelOwners.assign(ChannelCount + 1, 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "no sound: " << SDL_GetError() << "\n";
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (std::string error; !output.OpenNow(error)) {
        std::cerr << "no sound: " << error << "\n";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device = true;
    return true;
}

void AudioSystem::OpenSilent() {
    Close();
    // Marked as opened but without a device, so a later Open returns false and does not start SDL
    // audio.
    opened = true;
    channelOwners.assign(ChannelCount + 1, 0);
}

void AudioSystem::Close() {
    // Playback is halted before the clips are freed, so no channel is still reading their memory.
    // Clip pointers handed out by Load and LoadStream are invalid after this.
    if (device && output.Wait() == MixerDevice::State::Open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& [path, clip] : clips)
        if (clip && clip->Chunk) Mix_FreeChunk(clip->Chunk);
    for (auto& [path, clip] : streams)
        if (clip && clip->Music) Mix_FreeMusic(clip->Music);
    clips.clear();
    streams.clear();
    if (device) {
        output.CloseNow();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device = false;
    opened = false;
    channelOwners.clear();
    music = {};
    queued.clear();
    restsWhenQuiet = wakeWanted = false;
    quietSince = -1;
}

void AudioSystem::SetClockForTesting(std::function<double()> value) { clock = std::move(value); }

double AudioSystem::Now() const {
    return clock ? clock() : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AudioSystem::SetAssetsFolder(std::filesystem::path folder) { assets = std::move(folder); }

std::filesystem::path AudioSystem::FolderInUse() const {
    return assets.empty() ? Resources::assetsFolder() : assets;
}

const AudioClip* AudioSystem::Load(const std::string& path) { return Find(path, false); }

const AudioClip* AudioSystem::LoadStream(const std::string& path) { return Find(path, true); }

const AudioClip* AudioSystem::Find(const std::string& path, bool stream) {
    Open();
    auto& known = stream ? streams : clips;
    if (auto found = known.find(path); found != known.end()) return found->second.get();
    std::string error;
    AudioClip clip;
    if (!Resources::IsInsideAssets(path)) error = "not a path inside the asset folder";
    else if (stream) clip = OpenStream(FolderInUse() / path, error);
    else clip = Decode(FolderInUse() / path, error);
    // A failed load is cached as null: the error is printed once and later calls return null at
    // once, until Close empties the caches. The clip is held by unique_ptr, so its address stays
    // the same while the cache grows.
    std::unique_ptr<AudioClip> entry;
    if (error.empty()) {
        entry = std::make_unique<AudioClip>(clip);
    } else {
        std::cerr << "sound " << path << ": " << error << "\n";
    }
    return known.emplace(path, std::move(entry)).first->second.get();
}

AudioClip AudioSystem::Decode(const std::filesystem::path& file, std::string& error) {
    AudioClip clip;
    if (!device) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = "no such file";
            return clip;
        }
        // WavSeconds gives -1 for a file SDL cannot read as WAV; that becomes length 0 and the
        // clip still loads.
        clip.LengthSeconds = std::max(0.0, WavSeconds(file));
        return clip;
    }
    // SDL_mixer converts the sound to the device's output format while loading, so the device must
    // be open. If it is at rest, this call opens it and the caller waits.
    if (!MixerForLoad(error)) return clip;
    clip.Chunk = Mix_LoadWAV(file.string().c_str());
    if (!clip.Chunk) {
        error = Mix_GetError();
        return clip;
    }
    clip.LengthSeconds = ChunkSeconds(*clip.Chunk);
    return clip;
}

// Opening reads only the file's header; the sound is decoded bit by bit while it plays.
AudioClip AudioSystem::OpenStream(const std::filesystem::path& file, std::string& error) {
    if (!device) return Decode(file, error);
    AudioClip clip;
    if (!MixerForLoad(error)) return clip;
    clip.Music = Mix_LoadMUS(file.string().c_str());
    if (!clip.Music) {
        error = Mix_GetError();
        return clip;
    }
    // An unknown duration comes back negative and is stored as 0, which the music code below takes
    // as "length not known".
    clip.LengthSeconds = std::max(0.0, Mix_MusicDuration(clip.Music));
    return clip;
}

// A source keeps its channel number after its sound has ended, and the mixer may since have given
// that channel to another source. Comparing owners keeps the old one from stopping or changing the
// new sound.
bool AudioSystem::Owns(int channel, uint64_t owner) const {
    return channel >= 0 && static_cast<size_t>(channel) < channelOwners.size() && channelOwners[channel] == owner;
}

int AudioSystem::Play(const AudioClip& clip, bool loop, float volume, uint64_t owner) {
    if (device && clip.Music) return PlayStream(clip, loop, volume, owner);
    if (!device || !clip.Chunk) return -1;
    if (!mixerReady()) return QueueStart(clip, loop, volume, owner);
    // -1 asks for the first free channel. The last argument counts repeats: -1 is forever, 0 plays
    // once.
    int channel = Mix_PlayChannel(-1, clip.Chunk, loop ? -1 : 0);
    if (channel < 0) return -1;
    if (static_cast<size_t>(channel) >= channelOwners.size()) channelOwners.resize(channel + 1, 0);
    channelOwners[channel] = owner;
    Mix_Volume(channel, MixerVolume(volume));
    return channel;
}

int AudioSystem::PlayStream(const AudioClip& clip, bool loop, float volume, uint64_t owner) {
    // There is one music stream, so a new one replaces the state of the old, and the owner entry
    // written below makes the earlier source's calls fail the Owns check.
    music = {};
    music.Playing = clip.Music;
    music.Loop = loop;
    music.Length = clip.LengthSeconds;
    if (!mixerReady()) {
        // Rests from its beginning, halted, until the device is open.
        music.Resting = music.Halted = true;
        music.RestingSince = Now();
    } else if (Mix_PlayMusic(clip.Music, loop ? -1 : 0) != 0) {
        music = {};
        return -1;
    }
    channelOwners[MusicChannel] = owner;
    // Comes last because it acts on the state set above: at volume 0 a stream just started is
    // paused at once, and one waiting for the device is woken only if it should be heard.
    SetMusicVolume(volume);
    return MusicChannel;
}

void AudioSystem::SetMusicVolume(float volume) {
    music.Level = MixerVolume(volume);
    if (!mixerReady()) {
        if (MusicWantsWaking()) Wake();
        return;
    }
    Mix_VolumeMusic(music.Level);
    // Silent music is paused instead of being decoded unheard, and this is what later allows the
    // device to close. Its position goes on by the clock, so it returns where it would have been.
    if (music.Level == 0 && !music.Resting) RestMusic();
    else if (music.Level > 0 && music.Resting) WakeMusic();
}

void AudioSystem::RestMusic() {
    // The position is read before the pause; a negative answer means it is not known and counts as
    // the beginning.
    double position = music.Playing ? Mix_GetMusicPosition(music.Playing) : -1;
    music.RestingFrom = position > 0 ? position : 0;
    music.RestingSince = Now();
    music.Resting = true;
    Mix_PauseMusic();
}

double AudioSystem::RestingMusicPosition() const {
    // A 60 second loop that went to rest at 50 is at 15 after 25 seconds, since 75 wraps round.
    // Without loop the value runs past the length, which is how IsPlaying and WakeMusic see that
    // the music is over.
    double position = music.RestingFrom + std::max(0.0, Now() - music.RestingSince);
    if (music.Loop && music.Length > 0) position = std::fmod(position, music.Length);
    return position;
}

void AudioSystem::WakeMusic() {
    double position = RestingMusicPosition();
    // Kept before the flags are cleared, because a halted stream has to be played anew while a
    // paused one only needs resuming.
    bool halted = music.Halted;
    music.Resting = music.Halted = false;
    if (!music.Loop && music.Length > 0 && position >= music.Length) {
        if (!halted) Mix_HaltMusic();
        return;
    }
    // The order matters: SDL_mixer can set the position only of music that has been started, and a
    // paused stream is moved before it resumes so that nothing is heard from the old place.
    if (halted && Mix_PlayMusic(music.Playing, music.Loop ? -1 : 0) != 0) return;
    Mix_VolumeMusic(music.Level);
    Mix_SetMusicPosition(position);
    if (!halted) Mix_ResumeMusic();
}

void AudioSystem::Stop(int channel, uint64_t owner) {
    if (!device || !Owns(channel, owner)) return;
    if (channel == MusicChannel) {
        if (mixerReady()) Mix_HaltMusic();
        music = {};
    } else {
        // Also taken out of the queue, or the sound would start after all once the device opens.
        std::erase_if(queued, [&](const QueuedStart& q) { return q.Channel == channel; });
        if (mixerReady()) Mix_HaltChannel(channel);
    }
    channelOwners[channel] = 0;
}

bool AudioSystem::IsPlaying(int channel, uint64_t owner) const {
    if (!device || !Owns(channel, owner)) return false;
    // A queued sound counts as playing from the moment Play returned its channel, though the
    // device is still opening.
    if (IsQueued(channel)) return true;
    if (channel != MusicChannel) return mixerReady() && Mix_Playing(channel) != 0;
    // Resting music is judged by the clock, as the mixer has it paused or halted. With an unknown
    // length its end cannot be told, so it counts as playing.
    if (music.Resting) return music.Loop || music.Length <= 0 || RestingMusicPosition() < music.Length;
    return mixerReady() && Mix_PlayingMusic() != 0;
}

void AudioSystem::SetVolume(int channel, uint64_t owner, float volume) {
    if (!device || !Owns(channel, owner)) return;
    if (channel == MusicChannel) return SetMusicVolume(volume);
    for (QueuedStart& q : queued)
        if (q.Channel == channel) q.Level = MixerVolume(volume);
    if (mixerReady()) Mix_Volume(channel, MixerVolume(volume));
}

// ---- the device at rest -----------------------------------------------------------------

bool AudioSystem::MixerForLoad(std::string& error) { return output.Wait() == MixerDevice::State::Open || output.OpenNow(error); }

// The device is closed, so no channel plays: the first one no queued sound holds is free.
int AudioSystem::QueueStart(const AudioClip& clip, bool loop, float volume, uint64_t owner) {
    int channel = 0;
    while (channel < ChannelCount && IsQueued(channel)) ++channel;
    // All channels are promised to queued sounds; the new one is refused, as it is when the open
    // mixer has no free channel.
    if (channel == ChannelCount) return -1;
    queued.push_back({channel, clip.Chunk, loop, MixerVolume(volume)});
    channelOwners[channel] = owner;
    Wake();
    return channel;
}

bool AudioSystem::IsQueued(int channel) const {
    return std::any_of(queued.begin(), queued.end(), [&](const QueuedStart& q) { return q.Channel == channel; });
}

void AudioSystem::StartQueued() {
    for (const QueuedStart& q : queued) {
        // The channel was already returned to the source, so the sound must start on exactly that
        // one. If it fails, the source simply sees it as not playing.
        if (Mix_PlayChannel(q.Channel, q.Chunk, q.Loop ? -1 : 0) < 0) continue;
        Mix_Volume(q.Channel, q.Level);
    }
    queued.clear();
    if (MusicWantsWaking()) WakeMusic();
}

bool AudioSystem::Audible() const {
    // SDL_mixer reports paused music as playing, so resting music is left out explicitly;
    // otherwise a muted stream would keep the device open.
    return !queued.empty() || Mix_Playing(-1) > 0 || (music.Playing && !music.Resting && Mix_PlayingMusic());
}

void AudioSystem::Wake() {
    if (!device) return;
    quietSince = -1;
    // Remembered because the device may still be closing and cannot be opened yet; Update opens it
    // when it finds it closed.
    wakeWanted = true;
    if (output.Poll() == MixerDevice::State::Closed) output.BeginOpen();
}

void AudioSystem::Update() {
    if (!device) return;
    MixerDevice::State state = output.Poll();
    if (output.TakeFailure()) {
        // The device went away: what was asked for is dropped, and the next sound tries again.
        std::cerr << "no sound: " << output.lastError() << "\n";
        queued.clear();
        wakeWanted = false;
        return;
    }
    if (state == MixerDevice::State::Closed && wakeWanted) {
        output.BeginOpen();
        state = output.state();
    }
    if (state != MixerDevice::State::Open) return;
    wakeWanted = false;
    // Done before the check for quiet, so music woken just now already counts as audible.
    if (!queued.empty() || MusicWantsWaking()) StartQueued();
    if (restsWhenQuiet) RestWhenQuiet();
}

void AudioSystem::RestWhenQuiet() {
    if (Audible()) {
        quietSince = -1;
        return;
    }
    double now = Now();
    // -1 means no quiet spell is running. The first quiet call notes the time, and any audible one
    // resets it, so the device closes only after RestAfterSeconds without a break.
    if (quietSince < 0) quietSince = now;
    if (now - quietSince < RestAfterSeconds) return;
    // Closing halts the paused stream: it is played again, from where it would be, when heard.
    if (music.Playing && music.Resting) music.Halted = true;
    else if (music.Playing) music = {}; // it is over
    quietSince = -1;
    output.BeginClose();
}

void AudioSystem::WaitForDevice() {
    output.Wait();
    // Waiting alone starts nothing; this call plays what was queued while the device was opening.
    Update();
}

} // namespace engine
