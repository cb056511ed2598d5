// The sound output at rest, as the process's CPU over 2 s of wall time with the main thread
// asleep (SDL's dummy driver, which runs the mixer as a device would): no music at all
// (the baseline), the music stream switched off (muted), and the music heard. Music switched
// off should cost what no music costs. Then the device the window lets rest when nothing is
// heard: closed, it should cost next to nothing. Counter: cpuPercent (of one core).
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"

namespace {

using namespace engine;

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum class Music { None, Muted, Heard, MutedOnARestingDevice };

bool OpenAudio(AudioSystem& audio, benchmark::State& state) {
    const char* assets = std::getenv("RELAY_ASSETS");
    audio.SetAssetsFolder(assets ? assets : "build/bench/assets");
    if (audio.Open()) return true;
    state.SkipWithError("no audio device (set SDL_AUDIODRIVER=dummy)");
    return false;
}

// As the window's frames would, once the sound has been quiet for long enough: on the test clock
// `now`, the rest's time passes between two updates. True when the device then rests.
bool BringDeviceToRest(AudioSystem& audio, double& now) {
    audio.Update();
    now += AudioSystem::RestAfterSeconds;
    audio.Update();
    audio.WaitForDevice();
    return audio.isDeviceResting();
}

void MeasureRest(benchmark::State& state, Music music) {
    AudioSystem& audio = AudioSystem::Instance();
    if (!OpenAudio(audio, state)) return;
    GameObject holder("Music");
    auto* source = holder.AddComponent<AudioSource>();
    source->clip = "audio/music.ogg";
    source->stream = true;
    source->loop = true;
    source->SetMute(music == Music::Muted || music == Music::MutedOnARestingDevice);
    if (music != Music::None) source->Play();
    if (music == Music::MutedOnARestingDevice) {
        double now = 0;
        audio.SetClockForTesting([&] { return now; });
        audio.SetRestsWhenQuiet(true);
        const bool rests = BringDeviceToRest(audio, now);
        audio.SetClockForTesting(nullptr);
        if (!rests) state.SkipWithError("the device did not rest");
    }
    // The first buffers are filled at once; the figure is the steady state after them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double cpuStart = ProcessSeconds();
        auto wallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cpu += ProcessSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["cpuPercent"] = wall > 0 ? 100 * cpu / wall : 0;
    state.counters["playing"] = source->isPlaying() ? 1 : 0;
    source->Stop();
    audio.Close(); // the next case opens a device of its own
}

// How long a sound asked for while the device rests waits for it: from Play to its channel
// mixing, with Update called once a millisecond as frames would (at 60 a second it waits for
// the frame after the open as well). Counter: wakeMs, the slowest of the rounds.
void BM_AudioWake_SoundOnARestingDevice(benchmark::State& state) {
    AudioSystem& audio = AudioSystem::Instance();
    if (!OpenAudio(audio, state)) return;
    GameObject holder("Button");
    auto* source = holder.AddComponent<AudioSource>();
    source->clip = "audio/button.ogg";
    source->playOnAwake = false;
    source->Play(); // loaded with the device open, as the scene reader loads it
    source->Stop();
    double now = 0, slowest = 0;
    audio.SetClockForTesting([&] { return now; });
    audio.SetRestsWhenQuiet(true);
    for (auto _ : state) {
        if (!BringDeviceToRest(audio, now)) {
            state.SkipWithError("the device did not rest");
            break;
        }
        auto asked = std::chrono::steady_clock::now();
        source->Play();
        while (audio.isDeviceResting() || Mix_Playing(source->mixerChannel()) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            audio.Update();
        }
        double waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
        slowest = std::max(slowest, waited);
        source->Stop();
    }
    state.counters["wakeMs"] = slowest;
    audio.SetClockForTesting(nullptr);
    audio.Close();
}

void BM_AudioRest_NoMusic(benchmark::State& state) { MeasureRest(state, Music::None); }
void BM_AudioRest_MutedMusic(benchmark::State& state) { MeasureRest(state, Music::Muted); }
void BM_AudioRest_HeardMusic(benchmark::State& state) { MeasureRest(state, Music::Heard); }
void BM_AudioRest_MutedMusicDeviceResting(benchmark::State& state) { MeasureRest(state, Music::MutedOnARestingDevice); }
BENCHMARK(BM_AudioRest_NoMusic)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioRest_MutedMusic)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioRest_HeardMusic)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioRest_MutedMusicDeviceResting)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioWake_SoundOnARestingDevice)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
