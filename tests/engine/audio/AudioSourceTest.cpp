/*
 * Plays generated silent WAV clips through AudioSource and compares what the source reports with
 * SDL_mixer's own state. The suite writes a 30-second and a half-second clip once; each test then
 * starts with engine time reset and the audio system closed, and picks a real device or the silent
 * mode before playing. Ordinary sounds are followed on mixer channels, streamed ones on the single
 * music stream. A derived fixture adds a hand-driven clock and whole engine frames, because there
 * the device opens and closes by elapsed time and input.
 */
#include "engine/audio/AudioSource.h"

#include <SDL_mixer.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Runtime.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"

namespace engine {
namespace {

// A mono 16-bit WAV of silence lasting `seconds`.
void WriteWav(const std::filesystem::path& file, double seconds) {
    // Each mono 16-bit frame takes 2 bytes, so the half-second clip has 4000 frames and 8000 data
    // bytes.
    const uint32_t rate = 8000, frames = static_cast<uint32_t>(rate * seconds), dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header. The 36 is 4 bytes for "WAVE", 24 for the
    // format chunk with its header, and 8 for the data chunk's header.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    // The format chunk's length comes first, then its fields in fixed order: PCM, one channel,
    // sample rate, bytes per second, bytes per frame and bits per sample. Reordering these writes
    // would make the file unreadable.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    std::string silence(dataBytes, '\0');
    out.write(silence.data(), dataBytes);
}

class AudioSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time from deleting each other's
        // clips.
        folder = std::filesystem::temp_directory_path() / ("relay_audio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        WriteWav(folder / "long.wav", 30);
        WriteWav(folder / "short.wav", 0.5);
    }
    static void TearDownTestSuite() {
        // The audio system is closed before the folder goes, so a streamed clip is no longer open
        // when its file is removed.
        AudioSystem::Instance().Close();
        std::filesystem::remove_all(folder);
    }
    void SetUp() override {
        Time::Reset();
        // AudioSystem is one shared instance, so closing it here stops a device or silent mode
        // chosen by one test from carrying over into the next.
        AudioSystem::Instance().Close();
        AudioSystem::Instance().SetAssetsFolder(folder);
    }
    void OpenDevice() {
        if (!AudioSystem::Instance().Open()) GTEST_SKIP() << "no audio device (set SDL_AUDIODRIVER=dummy)";
    }
    // Makes a source that belongs to no GameObject, so it starts only when a test calls Play.
    AudioSource MakeSource(const char* clip, bool loop = false) {
        AudioSource source;
        source.clip = clip;
        source.loop = loop;
        source.playOnAwake = false;
        return source;
    }

    static inline std::filesystem::path folder;
};

TEST_F(AudioSourceTest, PlayStopAndRestartOnTheMixer) {
    OpenDevice();
    AudioSource source = MakeSource("long.wav");
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    ASSERT_TRUE(source.isPlaying());
    int first = source.mixerChannel();
    source.Play(); // restarts rather than layering a second copy
    EXPECT_TRUE(source.isPlaying());
    // Channel -1 asks for the number of playing channels, so a layered second copy would give 2
    // here.
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(source.mixerChannel(), first);
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(AudioSourceTest, MuteAndVolumeApplyToThePlayingChannel) {
    OpenDevice();
    AudioSource source = MakeSource("long.wav");
    source.SetVolume(0.5f);
    source.Play();
    int channel = source.mixerChannel();
    ASSERT_GE(channel, 0);
    // Passing -1 as the volume reads the current value without changing it.
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
    source.SetMute(true);
    EXPECT_EQ(Mix_Volume(channel, -1), 0);
    EXPECT_TRUE(source.isPlaying()) << "a muted source keeps playing";
    // The volume is set while the source is muted, so it must be remembered and then applied when
    // the mute is lifted. The 2 is held to 1, which gives the mixer's maximum.
    source.SetVolume(2); // clamped
    source.SetMute(false);
    EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME);
    EXPECT_FLOAT_EQ(source.volume(), 1);
}

TEST_F(AudioSourceTest, SourcesOwnTheirChannelsAndCopiesStartStopped) {
    OpenDevice();
    AudioSource music = MakeSource("long.wav", true);
    music.Play();
    AudioSource copy(music);
    EXPECT_FALSE(copy.isPlaying());
    EXPECT_EQ(copy.clip, "long.wav");
    EXPECT_TRUE(copy.loop);
    copy.Stop();
    EXPECT_TRUE(music.isPlaying()) << "stopping the copy leaves the original alone";
    copy.Play();
    EXPECT_NE(copy.mixerChannel(), music.mixerChannel());
    // Stopping the original must not reach the copy's channel either, the reverse of the check
    // above.
    music.Stop();
    EXPECT_TRUE(copy.isPlaying());
}

TEST_F(AudioSourceTest, InstantiatedCopyOfAPlayingSourceIsNotPlaying) {
    OpenDevice();
    Scene scene;
    GameObject* original = scene.CreateRoot("Music");
    auto* source = original->AddComponent<AudioSource>();
    source->clip = "long.wav";
    source->playOnAwake = false;
    source->Play();
    GameObject* copy = scene.Instantiate(*original, nullptr);
    EXPECT_FALSE(copy->GetComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    OpenDevice();
    Scene scene;
    // Built outside the scene, so that enabling, and with it the start of playback, happens at
    // AddRoot and can be checked before and after.
    auto object = std::make_unique<GameObject>("Sound");
    auto* source = object->AddComponent<AudioSource>();
    source->clip = "long.wav";
    EXPECT_FALSE(source->isPlaying());
    scene.AddRoot(std::move(object));
    EXPECT_TRUE(source->isPlaying());
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    // Enabling again starts playback once more, so playOnAwake acts on each enabling here and not
    // just on the first.
    source->gameObject()->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, StreamedSourcePlaysOnTheMusicStreamNotAChannel) {
    OpenDevice();
    AudioSource music = MakeSource("long.wav", true);
    music.stream = true;
    music.SetVolume(0.5f);
    music.Play();
    ASSERT_TRUE(music.isPlaying());
    // MusicChannel is the marker mixerChannel gives for a source on the stream. It is not a
    // channel to hand to the Mix_ channel functions.
    EXPECT_EQ(music.mixerChannel(), AudioSystem::MusicChannel);
    EXPECT_EQ(Mix_Playing(-1), 0) << "no channel holds a decoded copy";
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME / 2);
    music.SetMute(true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_TRUE(music.isPlaying());

    AudioSource tap = MakeSource("short.wav");
    tap.Play();
    EXPECT_TRUE(tap.isPlaying()) << "a short sound plays beside the music";
    EXPECT_NE(tap.mixerChannel(), AudioSystem::MusicChannel);
    tap.Stop();
    EXPECT_TRUE(music.isPlaying());
    music.Stop();
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// Music switched off is paused, so nothing decodes it; switched on again it is where it would be
// had it played on unheard.
TEST_F(AudioSourceTest, MutedMusicRestsAndGoesOnWhereItWouldHaveBeen) {
    OpenDevice();
    double now = 100;
    // The lambda reads the local variable, so adding to `now` moves the audio system's clock
    // without waiting in real time.
    AudioSystem::Instance().SetClockForTesting([&] { return now; });
    struct Case {
        const char* name;
        bool loop;
        double unheardSeconds;
        bool playingAfter;
        double positionAfter; // within the tolerance of where the stream was when muted
    };
    // The clip lasts 30 seconds. Looping through 40 unheard seconds wraps to 10, a single play is
    // at 12 after 12 seconds, and after 31 it has ended, so its position is not checked.
    for (const Case& c : {Case{"looping, wrapped round", true, 40, true, 10}, Case{"once, not yet over", false, 12, true, 12},
                          Case{"once, over while muted", false, 31, false, 0}}) {
        SCOPED_TRACE(c.name);
        AudioSource music = MakeSource("long.wav", c.loop);
        music.stream = true;
        music.Play();
        music.SetMute(true);
        EXPECT_TRUE(AudioSystem::Instance().isMusicResting());
        EXPECT_EQ(Mix_PausedMusic(), 1) << "nothing is decoded for music that is not heard";
        // The stream ran in real time for a moment before the mute, so the expected position adds
        // this offset. SDL_mixer gives a negative value when it cannot tell the position, which
        // the check below turns into 0.
        double mutedAt = Mix_GetMusicPosition(nullptr);
        now += c.unheardSeconds;
        EXPECT_EQ(music.isPlaying(), c.playingAfter);
        music.SetMute(false);
        EXPECT_FALSE(AudioSystem::Instance().isMusicResting());
        EXPECT_EQ(music.isPlaying(), c.playingAfter);
        if (c.playingAfter) {
            EXPECT_EQ(Mix_PausedMusic(), 0);
            EXPECT_NEAR(Mix_GetMusicPosition(nullptr), c.positionAfter + std::max(0.0, mutedAt), 0.25);
        }
        music.Stop();
    }
    // The clock refers to this test's local `now`, so it must be replaced before the function
    // returns.
    AudioSystem::Instance().SetClockForTesting(nullptr);
}

TEST_F(AudioSourceTest, MusicStartedMutedRestsFromItsBeginning) {
    OpenDevice();
    AudioSource music = MakeSource("long.wav", true);
    music.stream = true;
    music.SetMute(true);
    // Muted before it starts, the music goes straight to rest, yet the source counts as playing.
    music.Play();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(AudioSystem::Instance().isMusicResting());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    music.Stop();
    EXPECT_FALSE(AudioSystem::Instance().isMusicResting());
}

TEST_F(AudioSourceTest, ASecondStreamedSourceTakesTheStreamOver) {
    OpenDevice();
    AudioSource first = MakeSource("long.wav", true);
    AudioSource second = MakeSource("short.wav", true);
    first.stream = second.stream = true;
    first.Play();
    second.Play();
    EXPECT_FALSE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying());
    first.Stop(); // no longer its stream: leaves the other alone
    EXPECT_TRUE(second.isPlaying());
    // The first source has lost the stream, so its new volume must not reach it. The stream keeps
    // the second source's volume, which is still the full default.
    first.SetVolume(0.25f);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);

    AudioSource copy(second);
    EXPECT_TRUE(copy.stream) << "a copy streams as its original does";
    copy.Play();
    EXPECT_EQ(copy.mixerChannel(), AudioSystem::MusicChannel);
    EXPECT_FALSE(second.isPlaying());
}

TEST_F(AudioSourceTest, StreamedClipInSilentModeStillLastsItsLength) {
    AudioSystem::Instance().OpenSilent();
    AudioSource music = MakeSource("short.wav");
    music.stream = true;
    music.Play();
    EXPECT_TRUE(music.isPlaying());
    // Without a device the end is judged by engine time: 0.6 seconds is past the clip's half
    // second.
    Time::Advance(0.6f);
    EXPECT_FALSE(music.isPlaying());
}

TEST_F(AudioSourceTest, SceneReaderLoadsClipsSoTheFirstPlayReadsNoFile) {
    OpenDevice();
    RegisterEngineComponents();
    Scene scene;
    // The root is inactive, so the children never awake. "Music" leaves playOnAwake at its default
    // and would otherwise start, while the clips are still loaded with the scene.
    auto error = LoadScene(scene, R"({"objects": [{"name": "Sounds", "active": false, "children": [
        {"name": "Tap", "components": [{"type": "AudioSource", "clip": "short.wav", "playOnAwake": false}]},
        {"name": "Music", "components": [{"type": "AudioSource", "clip": "long.wav", "stream": true}]}]}]})",
                           "sounds.json");
    ASSERT_FALSE(error.has_value()) << *error;
    EXPECT_TRUE(AudioSystem::Instance().IsLoaded("short.wav"));
    EXPECT_TRUE(AudioSystem::Instance().IsLoaded("long.wav"));
    EXPECT_FALSE(scene.FindPath("Sounds/Music")->GetComponent<AudioSource>()->isPlaying())
        << "loaded, but an inactive template does not play";
}

TEST_F(AudioSourceTest, MissingClipStaysSilentWithOneMessage) {
    OpenDevice();
    AudioSource source = MakeSource("no/such.ogg");
    ::testing::internal::CaptureStderr();
    source.Play();
    source.Play();
    std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    EXPECT_THAT(messages, ::testing::HasSubstr("no/such.ogg"));
}

TEST_F(AudioSourceTest, SilentModePlaysForTheClipsLengthInEngineTime) {
    AudioSystem::Instance().OpenSilent();
    struct Case { const char* name; bool loop; bool playingAfterOneSecond; };
    const Case cases[] = {{"one-shot ends", false, false}, {"loop keeps going", true, true}};
    for (const Case& c : cases) {
        Time::Reset();
        AudioSource source = MakeSource("short.wav", c.loop);
        source.Play();
        EXPECT_TRUE(source.isPlaying()) << c.name;
        // At 0.4 seconds the half-second clip is still running. The next step brings the total to
        // 1.0, past the end for the one-shot and into a repeat for the loop.
        Time::Advance(0.4f);
        EXPECT_TRUE(source.isPlaying()) << c.name;
        Time::Advance(0.6f);
        EXPECT_EQ(source.isPlaying(), c.playingAfterOneSecond) << c.name;
        source.Stop();
        EXPECT_FALSE(source.isPlaying()) << c.name;
    }
}

// The window's device rests when quiet: frames at a fixed step on a clock of the test's, the
// device's open and close waited for where a window would simply go on.
class QuietDeviceTest : public AudioSourceTest {
protected:
    // The base set-up comes first because it closes the audio system. The clock and resting are
    // then set on the newly opened device.
    void SetUp() override {
        AudioSourceTest::SetUp();
        OpenDevice();
        AudioSystem::Instance().SetClockForTesting([this] { return now; });
        AudioSystem::Instance().SetRestsWhenQuiet(true);
    }
    // The clock lambda holds this fixture's address, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { AudioSystem::Instance().SetClockForTesting(nullptr); }
    // Runs `seconds` of 1/60 s frames, the device's clock going with them.
    void Frames(double seconds, FrameEvents events = {}) {
        // Rounding gives whole frames: a request for 1.0 / 60 runs exactly one, and half a second
        // runs 30.
        for (int i = 0; i < std::lround(seconds * 60); ++i) {
            now += 1.0 / 60;
            // The input goes to the first frame alone. The events are moved from in that frame and
            // not touched again.
            runtime.RunFrame(1.0f / 60, i == 0 ? std::move(events) : FrameEvents{});
        }
        // Waits for an open or close still under way, so the checks that follow see the settled
        // state.
        AudioSystem::Instance().WaitForDevice();
    }
    // Mix_QuerySpec returns how many times the device has been opened, and 0 when it is closed.
    static bool DeviceOpen() { return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

    double now = 0;
    // Must be declared before the runtime, which is built on it and has to be destroyed first.
    Scene scene;
    Runtime runtime{scene};
};

TEST_F(QuietDeviceTest, TheDeviceClosesOnceNothingIsHeardAndASoundAskedForThenStillPlays) {
    AudioSource music = MakeSource("long.wav", true);
    music.stream = true;
    music.SetMute(true); // music switched off
    music.Play();
    AudioSource tap = MakeSource("short.wav");

    // Stops half a second short of the resting time. The one-second run after it passes that point
    // by another half second.
    Frames(AudioSystem::RestAfterSeconds - 0.5);
    EXPECT_TRUE(DeviceOpen()) << "quiet, but not yet for long";
    Frames(1);
    EXPECT_TRUE(AudioSystem::Instance().isDeviceResting());
    EXPECT_FALSE(DeviceOpen()) << "no device, so no audio thread waking";
    EXPECT_TRUE(music.isPlaying()) << "the switched-off music still plays on unheard";

    tap.Play();
    EXPECT_TRUE(tap.isPlaying()) << "playing from the moment it is asked for";
    // A channel number is already given out while the device is closed, and the same channel must
    // carry the sound once it opens.
    int channel = tap.mixerChannel();
    ASSERT_GE(channel, 0);
    Frames(1.0 / 60);
    EXPECT_TRUE(DeviceOpen());
    EXPECT_EQ(Mix_Playing(channel), 1) << "started once the device opened";
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "the muted music is not decoded meanwhile";

    // Switched on again, the music goes on where it would be, on the reopened device.
    music.SetMute(false);
    Frames(1.0 / 60);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The music started when the test clock stood at 0, so the clock's reading is also where the
    // music should be.
    EXPECT_NEAR(Mix_GetMusicPosition(nullptr), now, 0.6) << "within the WAV stream's coarse seek";
    music.Stop();
}

TEST_F(QuietDeviceTest, WhatIsHeardKeepsTheDeviceOpen) {
    struct Case {
        const char* name;
        bool stream;
        bool muted;
        bool staysOpen;
    };
    // Muting has two effects: a muted sound on a channel still holds the device open, while muted
    // music on the stream lets it close.
    const Case cases[] = {{"a sound playing", false, false, true},
                          {"a muted sound still playing", false, true, true},
                          {"music heard", true, false, true},
                          {"music switched off", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looping keeps the clip from ending during the wait, which would make the device quiet
        // for another reason.
        AudioSource source = MakeSource("long.wav", true);
        source.stream = c.stream;
        source.SetMute(c.muted);
        source.Play();
        Frames(AudioSystem::RestAfterSeconds + 1);
        EXPECT_EQ(DeviceOpen(), c.staysOpen);
        source.Stop();
        // The last case may have left the device closed. Waking it and waiting gives the next case
        // an open one.
        AudioSystem::Instance().Wake();
        AudioSystem::Instance().WaitForDevice();
    }
}

TEST_F(QuietDeviceTest, APressOrAKeyOpensTheRestingDeviceAheadOfItsSound) {
    auto press = [] {
        FrameEvents events;
        events.Pointer.push_back({PointerInput::Kind::Down, {10, 10}});
        return events;
    };
    auto key = [] {
        FrameEvents events;
        events.KeysDown.push_back(KeyCode::Space);
        return events;
    };
    for (auto [name, events] : {std::pair{"press", press()}, std::pair{"key", key()}}) {
        SCOPED_TRACE(name);
        Frames(AudioSystem::RestAfterSeconds + 1);
        ASSERT_FALSE(DeviceOpen());
        // No sound is played in this test, so the input by itself has to open the device.
        Frames(1.0 / 60, events);
        EXPECT_TRUE(DeviceOpen());
        // Half a second short of the resting time, counted again from the input and not from the
        // last sound.
        Frames(AudioSystem::RestAfterSeconds - 0.5);
        EXPECT_TRUE(DeviceOpen()) << "and keeps it open for a while after";
    }
}

} // namespace
} // namespace engine
