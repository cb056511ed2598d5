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
int MixerVolume(float volume) {
    float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// Seconds of sound in a chunk decoded to the mixer's output format.
double ChunkSeconds(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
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
    if (opened) return device;
    opened = true;
    channelOwners.assign(ChannelCount + 1, 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::cerr << "no sound: " << SDL_GetError() << "\n";
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::cerr << "no sound: " << Mix_GetError() << "\n";
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(ChannelCount);
    device = true;
    return true;
}

void AudioSystem::OpenSilent() {
    Close();
    opened = true;
    channelOwners.assign(ChannelCount + 1, 0);
}

void AudioSystem::Close() {
    if (device) {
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
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device = false;
    opened = false;
    channelOwners.clear();
    music = {};
}

void AudioSystem::SetClockForTesting(std::function<double()> value) { clock = std::move(value); }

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
    std::unique_ptr<AudioClip> entry;
    if (error.empty()) {
        entry = std::make_unique<AudioClip>(clip);
    } else {
        std::cerr << "sound " << path << ": " << error << "\n";
    }
    return known.emplace(path, std::move(entry)).first->second.get();
}

AudioClip AudioSystem::Decode(const std::filesystem::path& file, std::string& error) const {
    AudioClip clip;
    if (!device) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            error = "no such file";
            return clip;
        }
        clip.LengthSeconds = std::max(0.0, WavSeconds(file));
        return clip;
    }
    clip.Chunk = Mix_LoadWAV(file.string().c_str());
    if (!clip.Chunk) {
        error = Mix_GetError();
        return clip;
    }
    clip.LengthSeconds = ChunkSeconds(*clip.Chunk);
    return clip;
}

// Opening reads only the file's header; the sound is decoded bit by bit while it plays.
AudioClip AudioSystem::OpenStream(const std::filesystem::path& file, std::string& error) const {
    if (!device) return Decode(file, error);
    AudioClip clip;
    clip.Music = Mix_LoadMUS(file.string().c_str());
    if (!clip.Music) {
        error = Mix_GetError();
        return clip;
    }
    clip.LengthSeconds = std::max(0.0, Mix_MusicDuration(clip.Music));
    return clip;
}

bool AudioSystem::Owns(int channel, uint64_t owner) const {
    return channel >= 0 && static_cast<size_t>(channel) < channelOwners.size() && channelOwners[channel] == owner;
}

int AudioSystem::Play(const AudioClip& clip, bool loop, float volume, uint64_t owner) {
    if (device && clip.Music) return PlayStream(clip, loop, volume, owner);
    if (!device || !clip.Chunk) return -1;
    int channel = Mix_PlayChannel(-1, clip.Chunk, loop ? -1 : 0);
    if (channel < 0) return -1;
    if (static_cast<size_t>(channel) >= channelOwners.size()) channelOwners.resize(channel + 1, 0);
    channelOwners[channel] = owner;
    Mix_Volume(channel, MixerVolume(volume));
    return channel;
}

int AudioSystem::PlayStream(const AudioClip& clip, bool loop, float volume, uint64_t owner) {
    music = {};
    if (Mix_PlayMusic(clip.Music, loop ? -1 : 0) != 0) return -1;
    channelOwners[MusicChannel] = owner;
    music.Playing = clip.Music;
    music.Loop = loop;
    music.Length = clip.LengthSeconds;
    SetMusicVolume(volume);
    return MusicChannel;
}

void AudioSystem::SetMusicVolume(float volume) {
    int level = MixerVolume(volume);
    Mix_VolumeMusic(level);
    if (level == 0 && !music.Resting) RestMusic();
    else if (level > 0 && music.Resting) WakeMusic();
}

void AudioSystem::RestMusic() {
    double position = music.Playing ? Mix_GetMusicPosition(music.Playing) : -1;
    music.RestingFrom = position > 0 ? position : 0;
    music.RestingSince = clock ? clock() : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    music.Resting = true;
    Mix_PauseMusic();
}

double AudioSystem::RestingMusicPosition() const {
    double now = clock ? clock() : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    double position = music.RestingFrom + std::max(0.0, now - music.RestingSince);
    if (music.Loop && music.Length > 0) position = std::fmod(position, music.Length);
    return position;
}

void AudioSystem::WakeMusic() {
    double position = RestingMusicPosition();
    music.Resting = false;
    if (!music.Loop && music.Length > 0 && position >= music.Length) {
        Mix_HaltMusic();
        return;
    }
    Mix_SetMusicPosition(position);
    Mix_ResumeMusic();
}

void AudioSystem::Stop(int channel, uint64_t owner) {
    if (!device || !Owns(channel, owner)) return;
    if (channel == MusicChannel) {
        Mix_HaltMusic();
        music = {};
    } else {
        Mix_HaltChannel(channel);
    }
    channelOwners[channel] = 0;
}

bool AudioSystem::IsPlaying(int channel, uint64_t owner) const {
    if (!device || !Owns(channel, owner)) return false;
    if (channel != MusicChannel) return Mix_Playing(channel) != 0;
    if (music.Resting) return music.Loop || music.Length <= 0 || RestingMusicPosition() < music.Length;
    return Mix_PlayingMusic() != 0;
}

void AudioSystem::SetVolume(int channel, uint64_t owner, float volume) {
    if (!device || !Owns(channel, owner)) return;
    if (channel == MusicChannel) SetMusicVolume(volume);
    else Mix_Volume(channel, MixerVolume(volume));
}

} // namespace engine
