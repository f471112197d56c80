// Decodes picture files on worker threads of its own, so pictures asked for ahead of time are
// ready by the frame that draws them, and the pictures a new scene shows decode side by side.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace eng {

/// One picture file to decode; shared by the decoder and whoever waits for it.
class PictureJob {
public:
    ~PictureJob();
    /// Waits until the picture is decoded and hands it over (the caller frees it); null on
    /// failure, with why in error (empty when the decoder stopped before reaching it). Waits a
    /// bounded time: a decode that takes longer gives null and says so.
    SDL_Surface* take(std::string& error);

private:
    friend class PictureDecoder;
    std::string path_;
    std::mutex mutex_;
    std::condition_variable doneCv_;
    SDL_Surface* surface_ = nullptr;
    std::string error_;
    bool done_ = false;
};

class PictureDecoder {
public:
    using Job = PictureJob;

    PictureDecoder() = default;
    /// Stops the workers; jobs they have not reached end without a picture.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    /// Queues a decode; an urgent one (a frame waits for it) goes before those asked for ahead.
    std::shared_ptr<Job> submit(std::string path, bool urgent);

    /// How many decodes have been asked for so far.
    size_t submitted() const;

    /// Decodes a picture file on the calling thread (null on failure, with why in error).
    static SDL_Surface* decodeHere(const std::string& path, std::string& error);
    /// Decodes a PNG held in memory into a BGRA32 surface (bytes B, G, R, A: the software
    /// renderer's own layout); null with why in error when the bytes are not a whole, sound
    /// picture. Never reads past size, never loops on damaged data.
    static SDL_Surface* decodeBytes(const unsigned char* data, size_t size, std::string& error);

    /// How many picture files have failed to decode in this process so far (on any decoder).
    static size_t failureCount();
    /// The i-th of them, as "path: why".
    static std::string failure(size_t i);

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    size_t submitted_ = 0;
    std::deque<std::weak_ptr<Job>> queue_;  // a job nobody holds any more is skipped
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace eng
