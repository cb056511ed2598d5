/*
 * Lets a component start, stop and adjust one sound in AudioSystem. Play either gets a mixer
 * channel or, in silent mode, notes the engine time at which the clip would end, and isPlaying
 * answers from whichever was set. The channel goes to AudioSystem together with ownerId, because
 * the number alone may by then belong to another source's sound.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
} // namespace

AudioSource::AudioSource() : ownerId(AudioSystem::NewOwnerId()) {}

// channel and the silent state keep their defaults and the copy gets its own id, so stopping it
// cannot stop the original's sound.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentBase(other), clip(other.clip), loop(other.loop), playOnAwake(other.playOnAwake),
      stream(other.stream), isMuted(other.isMuted), level(other.level), ownerId(AudioSystem::NewOwnerId()) {}

AudioSource::~AudioSource() { Stop(); }

void AudioSource::SetMute(bool value) {
    if (isMuted == value) return;
    isMuted = value;
    AudioSystem::Instance().SetVolume(channel, ownerId, HeardVolume());
}

void AudioSource::SetVolume(float value) {
    value = Clamp01(value);
    if (level == value) return;
    level = value;
    AudioSystem::Instance().SetVolume(channel, ownerId, HeardVolume());
}

void AudioSource::Play() {
    Stop();
    if (clip.empty()) return;
    AudioSystem& audio = AudioSystem::Instance();
    const AudioClip* sound = LoadClip();
    if (!sound) return;
    if (audio.isSilent()) {
        silentPlaying = true;
        // A 3 second clip started at engine time 12 counts as playing until 15.
        silentEnd = Time::timeAsDouble() + sound->LengthSeconds;
        return;
    }
    channel = audio.Play(*sound, loop, HeardVolume(), ownerId);
}

void AudioSource::Stop() {
    AudioSystem& audio = AudioSystem::Instance();
    if (channel >= 0 && audio.isOpen()) audio.Stop(channel, ownerId);
    channel = -1;
    silentPlaying = false;
}

bool AudioSource::isPlaying() const {
    if (silentPlaying) return loop || Time::timeAsDouble() < silentEnd;
    return channel >= 0 && AudioSystem::Instance().IsPlaying(channel, ownerId);
}

const AudioClip* AudioSource::LoadClip() const {
    AudioSystem& audio = AudioSystem::Instance();
    return stream ? audio.LoadStream(clip) : audio.Load(clip);
}

void AudioSource::OnSettingsRead() {
    // The returned clip is not kept: loading puts it in AudioSystem's cache, where Play finds it.
    if (!clip.empty()) LoadClip();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("clip", clip);
    v.Field("loop", loop);
    v.Field("playOnAwake", playOnAwake);
    v.Field("stream", stream);
    v.Field("mute", isMuted);
    v.Field("volume", level);
    // The visitor gets the fields by reference and may have written them, bypassing SetVolume and
    // SetMute, so the range and the playing sound are brought up to date here. With no sound
    // started channel is -1, which AudioSystem ignores.
    level = Clamp01(level);
    AudioSystem::Instance().SetVolume(channel, ownerId, HeardVolume());
}

} // namespace engine
