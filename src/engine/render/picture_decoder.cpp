#include "engine/render/picture_decoder.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng {
namespace {

// Longer than any sound picture takes on the slowest machine; a frame waits no longer than this.
constexpr auto kDecodeWaitLimit = std::chrono::seconds(20);
// Wider or taller than any picture the game draws, and small enough that its pixels fit in memory.
constexpr png_uint_32 kMaxSide = 16384;
// The largest picture file read: a damaged size field never makes a huge allocation.
constexpr long kMaxFileBytes = 64L << 20;

// The bytes libpng reads from: its read callback stops the decode at their end instead of handing
// back stale bytes (a damaged chunk length would have it read past the end for ever).
struct Source {
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    std::string error;
};

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    auto* src = static_cast<Source*>(png_get_error_ptr(png));
    if (src && src->error.empty()) src->error = message ? message : "libpng error";
    png_longjmp(png, 1);
}

// A damaged chunk that libpng can step over is not worth a line on stderr: the picture either
// decodes or fails with its own message.
void pngWarned(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (n > src->size - src->at) png_error(png, "the file ends inside the picture");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

// The whole decode in one frame of its own, so that libpng's longjmp skips no destructor.
SDL_Surface* decodePng(Source& src) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, pngFailed, pngWarned);
    if (!png) {
        src.error = "out of memory";
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    SDL_Surface* volatile surface = nullptr;
    std::vector<png_bytep>* volatile rows = nullptr;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &src, readBytes);
        png_set_user_limits(png, kMaxSide, kMaxSide);
        // Bytes of ancillary chunks libpng keeps (text, unknown chunks): a picture needs none.
        png_set_chunk_malloc_max(png, 8u << 20);
        png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_DEFAULT);
        png_read_info(png, info);
        png_uint_32 w = 0, h = 0;
        int depth = 0, colour = 0, interlace = 0;
        png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
        // Every picture becomes 8-bit RGBA.
        if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if (depth == 16) png_set_strip_16(png);
        if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        // In byte order B, G, R, A: the software renderer's own pixel layout (ARGB8888 in a
        // word), so that its copies blend through its fast path instead of converting each pixel.
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "unexpected pixel layout");
        surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(w), static_cast<int>(h), 32, SDL_PIXELFORMAT_BGRA32);
        if (!surface) png_error(png, "out of memory for its pixels");
        rows = new std::vector<png_bytep>(h);
        for (png_uint_32 y = 0; y < h; ++y)
            (*rows)[y] = static_cast<png_bytep>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        png_read_image(png, rows->data());
        png_read_end(png, nullptr);
    } else if (surface) {
        SDL_FreeSurface(surface);
        surface = nullptr;
        if (src.error.empty()) src.error = "libpng error";
    }
    delete rows;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return surface;
}

bool readWholeFile(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    unsigned char chunk[65536];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > static_cast<size_t>(kMaxFileBytes)) break;
    }
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) error = "cannot read it";
    else if (out.size() > static_cast<size_t>(kMaxFileBytes)) error = "it is larger than any picture (over 64 MiB)";
    return error.empty();
}

std::mutex& failuresMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::string>& failures() {
    static std::vector<std::string> f;
    return f;
}

}  // namespace

PictureJob::~PictureJob() {
    if (surface_) SDL_FreeSurface(surface_);
}

SDL_Surface* PictureJob::take(std::string& error) {
    std::unique_lock lock(mutex_);
    if (!doneCv_.wait_for(lock, kDecodeWaitLimit, [this] { return done_; })) {
        error = "it took over " + std::to_string(kDecodeWaitLimit.count()) + " s to decode; drawn blank";
        return nullptr;
    }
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

SDL_Surface* PictureDecoder::decodeBytes(const unsigned char* data, size_t size, std::string& error) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) {
        error = "not a PNG picture";
        return nullptr;
    }
    Source src{data, size, 0, {}};
    SDL_Surface* s = decodePng(src);
    if (!s) error = src.error.empty() ? "libpng error" : src.error;
    return s;
}

SDL_Surface* PictureDecoder::decodeHere(const std::string& path, std::string& error) {
    std::vector<unsigned char> bytes;
    SDL_Surface* s = readWholeFile(path, bytes, error) ? decodeBytes(bytes.data(), bytes.size(), error) : nullptr;
    if (!s) {
        std::lock_guard lock(failuresMutex());
        failures().push_back(path + ": " + error);
    }
    return s;
}

size_t PictureDecoder::failureCount() {
    std::lock_guard lock(failuresMutex());
    return failures().size();
}

std::string PictureDecoder::failure(size_t i) {
    std::lock_guard lock(failuresMutex());
    return i < failures().size() ? failures()[i] : std::string();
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
