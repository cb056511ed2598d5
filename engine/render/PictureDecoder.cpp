/*
 * Runs picture decoding and the freeing of large pixel blocks on one worker thread. Jobs wait in a
 * queue, the worker takes them in order, and their results lie in a finished list until
 * TakeFinished or WaitFor moves them out. One lock guards these lists and the key being worked on,
 * but is let go during the decoding and freeing themselves. Without worker threads, Request
 * decodes at once and fills the same finished list.
 */
#include "engine/render/PictureDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/core/WorkerThreads.h"
#include "engine/render/PictureCache.h"
#include "engine/render/detail/TextureCache.h"

namespace engine {

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard guard(lock);
        stopping = true;
        // Jobs not yet begun are dropped, while one being decoded runs to its end before the join
        // returns.
        queue.clear();
    }
    jobAdded.notify_all();
    if (worker.joinable()) worker.join();
}

void PictureDecoder::Request(std::string key, std::filesystem::path file) {
    if constexpr (!HasWorkerThreads) {
        Result result = Decode({std::move(key), std::move(file)});
        std::lock_guard guard(lock);
        finished.push_back(std::move(result));
        return;
    }
    {
        std::lock_guard guard(lock);
        queue.push_back({std::move(key), std::move(file)});
        // The thread starts with the first job; checking under the lock keeps it to one.
        if (!worker.joinable()) worker = std::thread([this] { Work(); });
    }
    jobAdded.notify_one();
}

void PictureDecoder::Dispose(std::unique_ptr<Bitmap> picture) {
    // Without a worker, the picture is freed in the caller as the parameter goes away.
    if (!picture || !HasWorkerThreads) return;
    {
        std::lock_guard guard(lock);
        disposals.push_back(std::move(picture));
        if (!worker.joinable()) worker = std::thread([this] { Work(); });
    }
    jobAdded.notify_one();
}

void PictureDecoder::Dispose(std::vector<uint8_t> pixels) {
    if (pixels.capacity() == 0 || !HasWorkerThreads) return;
    {
        std::lock_guard guard(lock);
        disposedPixels.push_back(std::move(pixels));
        if (!worker.joinable()) worker = std::thread([this] { Work(); });
    }
    jobAdded.notify_one();
}

void PictureDecoder::Free(std::vector<std::unique_ptr<Bitmap>> pictures, std::vector<std::vector<uint8_t>> pixels) {
    size_t bytes = 0;
    // Capacity is counted rather than size, as that is the memory given back, and it must be read
    // before the blocks are cleared.
    for (const auto& picture : pictures)
        bytes += picture->Pixels.capacity() + picture->TexturePixels.capacity();
    for (const auto& block : pixels) bytes += block.capacity();
    pictures.clear();
    pixels.clear();
    freedBytes += bytes;
}

std::vector<PictureDecoder::Result> PictureDecoder::TakeFinished() {
    std::lock_guard guard(lock);
    return std::exchange(finished, {});
}

std::optional<PictureDecoder::Result> PictureDecoder::WaitFor(const std::string& key) {
    std::unique_lock guard(lock);
    auto isDone = [&] {
        return std::find_if(finished.begin(), finished.end(), [&](const Result& r) { return r.Key == key; }) !=
               finished.end();
    };
    // A key neither finished, queued nor being decoded would never arrive, so the wait is refused.
    if (!isDone() && !IsOutstanding(key)) return std::nullopt;
    jobDone.wait(guard, isDone);
    // Searched again, since the list may have changed while the wait had let go of the lock.
    auto found = std::find_if(finished.begin(), finished.end(), [&](const Result& r) { return r.Key == key; });
    Result result = std::move(*found);
    finished.erase(found);
    return result;
}

size_t PictureDecoder::outstanding() const {
    std::lock_guard guard(lock);
    // Finished results count until they are taken: two queued, one being decoded and one finished
    // make 4.
    return queue.size() + finished.size() + (working.empty() ? 0 : 1);
}

bool PictureDecoder::IsOutstanding(const std::string& key) const {
    return working == key ||
           std::any_of(queue.begin(), queue.end(), [&](const Job& job) { return job.Key == key; });
}

PictureDecoder::Result PictureDecoder::Decode(const Job& job) {
    Result result{job.Key, nullptr, {}};
    result.Picture = PictureCache::Decode(job.File, &result.Error);
    if (result.Picture) {
        detail::MakeTexturePixels(*result.Picture, result.Picture->TexturePixels);
        // Records which version of the pixels the texture pixels were made from.
        result.Picture->TexturePixelsVersion = result.Picture->Version;
    }
    return result;
}

void PictureDecoder::Work() {
    std::unique_lock guard(lock);
    for (;;) {
        jobAdded.wait(guard,
                      [&] { return stopping || !queue.empty() || !disposals.empty() || !disposedPixels.empty(); });
        // Freeing comes before decoding and before the stop check, so blocks handed over earlier
        // are still freed at shutdown.
        if (!disposals.empty() || !disposedPixels.empty()) {
            auto pictures = std::exchange(disposals, {});
            auto pixels = std::exchange(disposedPixels, {});
            guard.unlock();
            Free(std::move(pictures), std::move(pixels));
            guard.lock();
            continue;
        }
        if (stopping) {
            SDL_TLSCleanup(); // SDL keeps its error text per thread; this one is not SDL's own
            return;
        }
        // The queue cannot be empty here: the wait ended, and the other reasons for waking were
        // handled above.
        Job job = std::move(queue.front());
        queue.pop_front();
        // Set before unlocking, so that WaitFor still finds the job once it has left the queue.
        working = job.Key;
        guard.unlock();
        Result result = Decode(job);
        guard.lock();
        working.clear();
        finished.push_back(std::move(result));
        jobDone.notify_all();
    }
}

} // namespace engine
