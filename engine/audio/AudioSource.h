#pragma once
// Plays one clip (a path under the assets folder) through the AudioSystem. Play() starts it
// from the beginning; it plays until its end (forever with loop) or Stop(). With playOnAwake
// it starts each time it is enabled (so also when its object is created active), and it
// stops when disabled or destroyed. Mute and volume apply at once to a playing sound.
// isPlaying() is true while a mixer channel started by this source still plays it; when the
// app runs silent, from Play until the clip's length has passed in engine time (Time), or
// forever with loop. A copy (Instantiate) has the same settings but is not playing. With
// stream (music) the clip is read from its file while it plays instead of being decoded
// whole; only one streamed source plays at a time. The scene reader has the clip loaded as
// soon as the source's settings are read, so the first Play does not wait for a decoder.
#include <cstdint>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSource final : public ComponentBase<AudioSource, Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "AudioSource"; }

    AudioSource();
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::string clip;
    bool loop = false;
    bool playOnAwake = true;
    bool stream = false;

    bool mute() const { return isMuted; }
    void SetMute(bool value);
    float volume() const { return level; }
    void SetVolume(float value);

    void Play();
    void Stop();
    bool isPlaying() const;
    // The mixer channel of the sound it started, or -1 (tests and the state dump read it).
    int mixerChannel() const { return channel; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnSettingsRead() override;
    void Describe(FieldVisitor& visitor) override;

private:
    float HeardVolume() const { return isMuted ? 0 : level; }
    const AudioClip* LoadClip() const;

    bool isMuted = false;
    float level = 1;
    uint64_t ownerId;
    int channel = -1;
    bool silentPlaying = false;
    double silentEnd = 0; // engine time at which a silent one-shot is over
};

} // namespace engine
