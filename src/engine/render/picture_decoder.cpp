#include "engine/render/picture_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace eng {

PictureJob::~PictureJob() {
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Surface* PictureJob::take(std::string& error) {
    std::unique_lock lock(mutex_);
    doneCv_.wait(lock, [this] { return done_; });
    SDL_Surface* s = surface_;
    surface_ = nullptr;
    error = error_;
    return s;
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& w : workers_) w.join();
    for (const std::weak_ptr<Job>& w : queue_) {
        if (std::shared_ptr<Job> job = w.lock()) {
            std::lock_guard lock(job->mutex_);
            job->done_ = true;
            job->doneCv_.notify_all();
        }
    }
}

std::shared_ptr<PictureDecoder::Job> PictureDecoder::submit(std::string path, bool urgent) {
    auto job = std::make_shared<Job>();
    job->path_ = std::move(path);
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            job->done_ = true;
            return job;
        }
        // Started on first use: a run that never decodes a picture starts no thread. A few
        // workers, so a scene's pictures decode side by side without taking every core.
        if (workers_.empty()) {
            IMG_Init(IMG_INIT_PNG);  // once here, before any worker calls into the decoders
            const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
            for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { run(); });
        }
        ++submitted_;
        if (urgent)
            queue_.push_front(job);
        else
            queue_.push_back(job);
    }
    wake_.notify_one();
    return job;
}

size_t PictureDecoder::submitted() const {
    std::lock_guard lock(mutex_);
    return submitted_;
}

SDL_Surface* PictureDecoder::decodeHere(const std::string& path, std::string& error) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) error = SDL_GetError();
    return s;
}

void PictureDecoder::run() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) {
                SDL_TLSCleanup();  // SDL's error text for this thread, which SDL did not start
                return;
            }
            job = queue_.front().lock();
            queue_.pop_front();
        }
        if (!job) continue;  // given up before its turn came
        std::string error;
        SDL_Surface* s = decodeHere(job->path_, error);
        std::lock_guard lock(job->mutex_);
        job->surface_ = s;
        job->error_ = std::move(error);
        job->done_ = true;
        job->doneCv_.notify_all();
    }
}

}  // namespace eng
