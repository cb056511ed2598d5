#pragma once
// SDL_mixer's output device, opened and closed on a thread of its own. A device that is open
// keeps SDL's audio thread waking for every buffer (some 47 times a second), paused or not, so
// the only device that costs nothing is a closed one; but opening can take tens of milliseconds
// (a sound server's connection) and closing waits for that thread to finish its buffer, and no
// frame waits for either. While a job runs, the mixer belongs to it: the caller touches no
// Mix_ function until Poll() says Open again. The browser build, which has no threads, does
// each job at once. Main thread only, apart from the job itself.
#include <future>
#include <string>
#include <utility>

namespace engine {

class MixerDevice {
public:
    enum class State { Closed, Opening, Open, Closing };

    // `channels`: the mixer channels allocated at each open.
    explicit MixerDevice(int channels) : channelCount(channels) {}
    ~MixerDevice();
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    // Opens on this thread (at start-up and for a load, where waiting is fine); false with
    // `error` set when no device opens.
    bool OpenNow(std::string& error);
    // Closes on this thread, after any job has finished.
    void CloseNow();
    // Starts opening from Closed, or closing from Open, on the device's thread.
    void BeginOpen();
    void BeginClose();
    // Takes the outcome of a finished job; returns the state now.
    State Poll();
    // Waits for a running job, then returns the state.
    State Wait();
    State state() const { return current; }
    bool isOpen() const { return current == State::Open; }
    // Why the last open failed, or empty.
    const std::string& lastError() const { return error; }
    // True once after an open begun with BeginOpen failed.
    bool TakeFailure() { return std::exchange(failed, false); }

private:
    void Finish();

    int channelCount;
    State current = State::Closed;
    std::future<std::string> job; // the open's error, empty on success
    std::string error;
    bool failed = false;
};

} // namespace engine
