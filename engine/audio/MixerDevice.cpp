/*
 * Moves the mixer's output between closed and open, either at once on the caller's thread or as
 * one background job. The Begin calls mark the change in the state and start the job; Poll and
 * Wait collect it through Finish, which settles the state. Each opening or closing call collects
 * first, so two jobs never overlap.
 */
#include "engine/audio/MixerDevice.h"

#include <SDL_mixer.h>

#include <chrono>

namespace engine {

namespace {
// Opens the mixer's device in the format every clip is decoded to; empty on success.
std::string OpenMixer(int channels) {
    // SDL keeps its error text per thread, so it is read here, on the thread that tried to open.
    if (Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 1024) != 0) return Mix_GetError();
    Mix_AllocateChannels(channels);
    return {};
}
} // namespace

MixerDevice::~MixerDevice() { CloseNow(); }

bool MixerDevice::OpenNow(std::string& why) {
    // An open already under way is used rather than repeated; if it failed, another try follows
    // here.
    if (Wait() == State::Open) return true;
    error = OpenMixer(channelCount);
    current = error.empty() ? State::Open : State::Closed;
    why = error;
    return error.empty();
}

void MixerDevice::CloseNow() {
    if (Wait() == State::Open) Mix_CloseAudio();
    current = State::Closed;
}

void MixerDevice::BeginOpen() {
    if (Poll() != State::Closed) return;
    current = State::Opening;
#ifdef __EMSCRIPTEN__
    error = OpenMixer(channelCount);
    failed = !error.empty();
    current = failed ? State::Closed : State::Open;
#else
    job = std::async(std::launch::async, [channels = channelCount] { return OpenMixer(channels); });
#endif
}

void MixerDevice::BeginClose() {
    if (Poll() != State::Open) return;
    current = State::Closing;
#ifdef __EMSCRIPTEN__
    Mix_CloseAudio();
    current = State::Closed;
#else
    job = std::async(std::launch::async, [] {
        Mix_CloseAudio();
        return std::string();
    });
#endif
}

MixerDevice::State MixerDevice::Poll() {
    if (job.valid() && job.wait_for(std::chrono::seconds(0)) == std::future_status::ready) Finish();
    return current;
}

MixerDevice::State MixerDevice::Wait() {
    if (job.valid()) Finish();
    return current;
}

void MixerDevice::Finish() {
    std::string outcome = job.get();
    // A close job also ends with an empty string, which would pass for a successful open below.
    if (current == State::Closing) {
        current = State::Closed;
        return;
    }
    error = outcome;
    failed = !error.empty();
    current = failed ? State::Closed : State::Open;
}

} // namespace engine
