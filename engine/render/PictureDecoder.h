#pragma once
// A worker thread that decodes picture files into Bitmaps, so that no frame waits for a
// decoder. The main thread asks with Request and collects with TakeFinished (or WaitFor, when
// it cannot go on without one); every request gives exactly one result, a picture or an
// error, in the order the worker finished them. The worker starts on the first request and
// the destructor stops it after the picture it is on. Results never touch a renderer: the
// main thread alone makes textures from them. A build without threads (the browser's) decodes
// each picture in Request.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Bitmap.h"

namespace engine {

class PictureDecoder {
public:
    struct Result {
        std::string Key;
        std::unique_ptr<Bitmap> Picture; // null when it could not be read
        std::string Error;
    };

    PictureDecoder() = default;
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    void Request(std::string key, std::filesystem::path file);
    // Frees a picture on the worker thread: giving back a large picture's memory takes
    // milliseconds the frame need not spend.
    void Dispose(std::unique_ptr<Bitmap> picture);
    // The same for a picture's pixels alone (a texture's pixels, once uploaded).
    void Dispose(std::vector<uint8_t> pixels);
    // Bytes of pixels the worker has freed so far.
    size_t bytesFreed() const { return freedBytes.load(); }
    std::vector<Result> TakeFinished();
    // Blocks until the request for `key` is finished and returns its result; the other
    // finished results stay for TakeFinished. Empty if no such request is outstanding.
    std::optional<Result> WaitFor(const std::string& key);
    // Requests given but not yet taken.
    size_t outstanding() const;

private:
    struct Job {
        std::string Key;
        std::filesystem::path File;
    };
    static Result Decode(const Job& job);
    void Free(std::vector<std::unique_ptr<Bitmap>> pictures, std::vector<std::vector<uint8_t>> pixels);
    void Work();
    bool IsOutstanding(const std::string& key) const; // with the lock held

    mutable std::mutex lock;
    std::condition_variable jobAdded;
    std::condition_variable jobDone;
    std::deque<Job> queue;
    std::vector<std::unique_ptr<Bitmap>> disposals;
    std::vector<std::vector<uint8_t>> disposedPixels;
    std::atomic<size_t> freedBytes = 0;
    std::string working; // the key being decoded, or empty
    std::vector<Result> finished;
    bool stopping = false;
    std::thread worker;
};

} // namespace engine
