/*
 * Lists V4L2 capture nodes and runs a worker thread for each started camera. The worker opens and
 * sets up the device, converts every complete frame to RGBA in the back buffer of exchange_ and
 * publishes it; update() picks up the newest one and delivers it. Log lines travel the same way
 * through reports_, under a separate mutex. The worker polls with a short timeout so that it
 * notices stopping_, which stop() sets before it joins the thread.
 */
#include "platform/camera/v4l2_camera.h"

#include <dirent.h>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "engine/core/log.h"

namespace plat {
namespace {

// How long a capture waits in one poll before it looks at the stop flag again.
constexpr int kPollMs = 100;
// A device that has sent nothing for this long is reported once.
constexpr auto kSilentAfter = std::chrono::seconds(2);
// This is only the number asked for; the driver may grant another, so the code below goes by the
// returned count.
constexpr unsigned kBufferCount = 4;

// Repeats a call that a signal interrupted; other errors return -1 with errno set. viaLib must be
// true for the descriptor that libv4l2 has taken over, so that its format conversion applies, and
// false for a plain one.
int xioctl(int fd, unsigned long request, void* arg, bool viaLib) {
    int r;
    do {
        r = viaLib ? v4l2_ioctl(fd, request, arg) : ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

std::string errnoText(int e) { return std::string(std::strerror(e)); }

// When the driver lacks the control, value is left untouched and the caller keeps its default.
bool readControl(int fd, unsigned id, int& value) {
    v4l2_control c{};
    c.id = id;
    if (xioctl(fd, VIDIOC_G_CTRL, &c, false) != 0) return false;
    value = c.value;
    return true;
}

// The "videoN" number, or -1 for any other name.
int videoNumber(const char* name) {
    if (std::strncmp(name, "video", 5) != 0 || !name[5]) return -1;
    int n = 0;
    for (const char* p = name + 5; *p; ++p) {
        // The size test comes before the multiplication, so n never exceeds 1000009 and cannot
        // overflow. "video12" gives 12, while "video1a" gives -1.
        if (*p < '0' || *p > '9' || n > 100000) return -1;
        n = n * 10 + (*p - '0');
    }
    return n;
}

}  // namespace

std::vector<V4l2Device> listV4l2Devices(const std::string& dir) {
    std::vector<std::pair<int, std::string>> nodes;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const int n = videoNumber(e->d_name);
            if (n >= 0) nodes.emplace_back(n, dir + "/" + e->d_name);
        }
        closedir(d);
    }
    // readdir() promises no order. Sorting by number puts video2 before video10, which sorting by
    // path would not.
    std::sort(nodes.begin(), nodes.end());

    std::vector<V4l2Device> out;
    std::map<std::string, int> seen;
    for (const auto& [n, path] : nodes) {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened, for example for lack of permission, is left out of the
        // list.
        if (fd < 0) continue;
        v4l2_capability cap{};
        const bool ok = xioctl(fd, VIDIOC_QUERYCAP, &cap, false) == 0;
        // One device can own several nodes. device_caps describes just this node, while
        // capabilities covers the whole device, so the former is used when the driver fills it in.
        const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (ok && (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & (V4L2_CAP_STREAMING | V4L2_CAP_READWRITE))) {
            V4l2Device dev;
            dev.path = path;
            // The card name is a fixed-size array, so the length is bounded in case it has no
            // terminating zero.
            dev.name.assign(reinterpret_cast<const char*>(cap.card), strnlen(reinterpret_cast<const char*>(cap.card), sizeof(cap.card)));
            if (dev.name.empty()) dev.name = path;
            // The count is kept under the plain card name: the second "Cam" becomes "Cam (2)".
            // Backend lookups go by name, so two equal cameras need different ones.
            if (const int k = ++seen[dev.name]; k > 1) dev.name += " (" + std::to_string(k) + ")";
            int v = 0;
            if (readControl(fd, V4L2_CID_CAMERA_ORIENTATION, v)) dev.isFrontFacing = v != V4L2_CAMERA_ORIENTATION_BACK;
            // The driver gives the counter-clockwise correction; the game turns clockwise.
            if (readControl(fd, V4L2_CID_CAMERA_SENSOR_ROTATION, v)) dev.rotation = ((360 - v % 360) % 360);
            out.push_back(std::move(dev));
        }
        ::close(fd);
    }
    return out;
}

// ------------------------------------------------------------------------- V4l2CameraTexture

V4l2CameraTexture::V4l2CameraTexture(std::string name, std::string path, int requestedWidth, int requestedHeight,
                                     int requestedFps, int rotation)
    : CameraTexture(std::move(name)),
      path_(std::move(path)),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight),
      requestedFps_(requestedFps),
      rotation_(rotation) {}

// The worker uses the members of this object, and destroying a joinable std::thread ends the
// program, so it is joined first.
V4l2CameraTexture::~V4l2CameraTexture() { stop(); }

// A failed capture leaves started_ true, so trying again takes a stop() before the next start().
// The flags are reset before the thread exists; otherwise it could see the old stopping_ and end
// at once.
void V4l2CameraTexture::start() {
    if (started_) return;
    started_ = true;
    stopping_ = false;
    failed_ = false;
    thread_ = std::thread([this] { capture(); });
}

void V4l2CameraTexture::stop() {
    if (!started_) return;
    stopping_ = true;
    // This also joins a worker that has already ended by itself after a failure.
    if (thread_.joinable()) thread_.join();
    started_ = false;
}

bool V4l2CameraTexture::isPlaying() const { return started_ && !failed_; }

void V4l2CameraTexture::report(std::string line) {
    std::lock_guard lock(reportMutex_);
    reports_.push_back(std::move(line));
}

// There is no test of isPlaying() here, so the line from a capture that has just failed is still
// logged.
void V4l2CameraTexture::update(const eng::Time&) {
    {
        std::lock_guard lock(reportMutex_);
        for (const std::string& line : reports_) eng::logLine(line);
        reports_.clear();
    }
    // The pixels are delivered inside the callback because the lock is held there; afterwards
    // publish() may swap that buffer back to the worker for writing.
    exchange_.takeNewest([this](const std::uint8_t* rgba, int w, int h) {
        if (w != width() || h != height()) setImageSize(w, h);
        deliver(rgba, w * 4);
    });
}

// Runs on the worker thread from opening the device to closing it. Every failure goes through
// fail(), which sets failed_ and queues one line; once libv4l2 holds the descriptor, each way out
// also runs cleanUp() once.
void V4l2CameraTexture::capture() {
    const std::string who = "camera: '" + deviceName() + "' (" + path_ + ")";
    auto fail = [&](const std::string& why) {
        failed_ = true;
        report(who + ": " + why + "; the image keeps its last frame");
    };

    // The device is checked before libv4l2 takes it over, which would complain on stderr itself.
    const int raw = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (raw < 0) return fail("cannot open: " + errnoText(errno));
    v4l2_capability cap{};
    if (xioctl(raw, VIDIOC_QUERYCAP, &cap, false) != 0) {
        // Saved first, because close() may overwrite errno.
        const int e = errno;
        ::close(raw);
        return fail("not a V4L2 device: " + errnoText(e));
    }
    const unsigned caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
        ::close(raw);
        return fail("does not capture video");
    }
    // On success the descriptor belongs to libv4l2 and is closed with v4l2_close(); on failure raw
    // is still ours to close.
    const int fd = v4l2_fd_open(raw, 0);
    if (fd < 0) {
        const int e = errno;
        ::close(raw);
        return fail("libv4l2 cannot take it: " + errnoText(e));
    }

    struct Mapped {
        // MAP_FAILED marks an entry that was never mapped, so cleanUp() can run halfway through
        // the setup.
        void* start = MAP_FAILED;
        size_t length = 0;
    };
    std::vector<Mapped> mapped;
    std::vector<std::uint8_t> readBuffer;
    bool streaming = false;
    auto cleanUp = [&] {
        if (streaming) {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(fd, VIDIOC_STREAMOFF, &type, true);
        }
        for (const Mapped& m : mapped)
            if (m.start != MAP_FAILED) v4l2_munmap(m.start, m.length);
        v4l2_close(fd);
    };


    // RGB24 at the asked size, or the device's own; libv4l2 converts to it from what the device sends.
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Starting from the current format keeps the device's own size when none was requested.
    xioctl(fd, VIDIOC_G_FMT, &fmt, true);
    if (requestedWidth_ > 0 && requestedHeight_ > 0) {
        fmt.fmt.pix.width = static_cast<unsigned>(requestedWidth_);
        fmt.fmt.pix.height = static_cast<unsigned>(requestedHeight_);
    }
    fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd, VIDIOC_S_FMT, &fmt, true) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
        const int e = errno;
        cleanUp();
        return fail("no RGB24 format (" + errnoText(e) + ")");
    }
    // The driver may adjust the requested size, so from here on only the size it returned counts.
    const int w = static_cast<int>(fmt.fmt.pix.width), h = static_cast<int>(fmt.fmt.pix.height);
    // Rows may be padded, and a driver may report 0. At width 640, a reported 0 gives 1920 bytes
    // and a reported 2048 stays 2048.
    const size_t stride = std::max<size_t>(fmt.fmt.pix.bytesperline, static_cast<size_t>(w) * 3);
    // The upper limit holds each RGBA buffer to 8192 x 8192 x 4 bytes, which is 256 MiB.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        cleanUp();
        return fail("unusable size " + std::to_string(w) + "x" + std::to_string(h));
    }
    if (requestedFps_ > 0) {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd, VIDIOC_G_PARM, &parm, true) == 0 && (parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) {
            // The interval is a fraction of a second, so 30 frames per second is 1/30. A refusal
            // is not an error; the device keeps its own rate.
            parm.parm.capture.timeperframe = {1, static_cast<unsigned>(requestedFps_)};
            xioctl(fd, VIDIOC_S_PARM, &parm, true);
        }
    }
    // Must come before the first convert(), which writes w x h x 4 bytes into the back buffer
    // without checking its size.
    exchange_.resize(w, h);

    if (caps & V4L2_CAP_STREAMING) {
        v4l2_requestbuffers req{};
        req.count = kBufferCount;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd, VIDIOC_REQBUFS, &req, true) != 0 || req.count == 0) {
            const int e = errno;
            cleanUp();
            return fail("no capture buffers: " + errnoText(e));
        }
        mapped.resize(req.count);
        for (unsigned i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (xioctl(fd, VIDIOC_QUERYBUF, &b, true) != 0) {
                const int e = errno;
                cleanUp();
                return fail("cannot query buffer: " + errnoText(e));
            }
            mapped[i].length = b.length;
            mapped[i].start = v4l2_mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, b.m.offset);
            // Each buffer is queued before streaming starts, so the driver has somewhere to put
            // the first frames. If only the queuing fails, the mapping is already recorded and
            // cleanUp() releases it.
            if (mapped[i].start == MAP_FAILED || xioctl(fd, VIDIOC_QBUF, &b, true) != 0) {
                const int e = errno;
                cleanUp();
                return fail("cannot map buffer: " + errnoText(e));
            }
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(fd, VIDIOC_STREAMON, &type, true) != 0) {
            const int e = errno;
            cleanUp();
            return fail("cannot start streaming: " + errnoText(e));
        }
        streaming = true;
    } else {
        readBuffer.resize(std::max<size_t>(fmt.fmt.pix.sizeimage, stride * static_cast<size_t>(h)));
    }
    report(who + ": capturing " + std::to_string(w) + "x" + std::to_string(h) +
           (streaming ? " (mapped buffers)" : " (read)"));

    auto convert = [&](const std::uint8_t* rgb, size_t bytes) {
        // The last row needs no padding: 640x480 with a stride of 2048 needs 2048 x 479 + 1920 =
        // 982912 bytes. A shorter frame is dropped and the previous one stays the newest.
        if (bytes < stride * static_cast<size_t>(h - 1) + static_cast<size_t>(w) * 3) return false;
        // Fetched anew for each frame, because publish() swaps the buffers and an older pointer
        // would then lead to the front one.
        std::uint8_t* out = exchange_.backBuffer();
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* row = rgb + stride * static_cast<size_t>(y);
            std::uint8_t* o = out + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            for (int x = 0; x < w; ++x) {
                o[0] = row[0];
                o[1] = row[1];
                o[2] = row[2];
                o[3] = 255;
                row += 3;
                o += 4;
            }
        }
        exchange_.publish();
        return true;
    };

    // Counting from here makes the silence report cover a device that never sends a first frame.
    auto lastFrame = std::chrono::steady_clock::now();
    bool silentReported = false;
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, kPollMs);
        if (r < 0) {
            if (errno == EINTR) continue;
            fail("poll failed: " + errnoText(errno));
            break;
        }
        if (r == 0) {
            if (!silentReported && std::chrono::steady_clock::now() - lastFrame > kSilentAfter) {
                report(who + ": no frame for 2 s; still waiting");
                silentReported = true;
            }
            continue;
        }
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            fail("the device went away");
            break;
        }
        bool got = false;
        if (streaming) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (xioctl(fd, VIDIOC_DQBUF, &b, true) != 0) {
                // The descriptor is non-blocking, so no buffer being ready after all just means
                // polling again.
                if (errno == EAGAIN) continue;
                fail("capture failed: " + errnoText(errno));
                break;
            }
            if (b.index < mapped.size())
                got = convert(static_cast<const std::uint8_t*>(mapped[b.index].start), b.bytesused);
            // Requeued only after convert() has finished reading, since the driver may then
            // overwrite the buffer. Rejected frames are requeued too; otherwise the driver would
            // run out of buffers.
            if (xioctl(fd, VIDIOC_QBUF, &b, true) != 0) {
                fail("cannot requeue a buffer: " + errnoText(errno));
                break;
            }
        } else {
            const ssize_t n = v4l2_read(fd, readBuffer.data(), readBuffer.size());
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                fail("read failed: " + errnoText(errno));
                break;
            }
            // A read of 0 bytes is too short for a frame, so convert() rejects it.
            got = convert(readBuffer.data(), static_cast<size_t>(n));
        }
        if (got) {
            lastFrame = std::chrono::steady_clock::now();
            // Allows a new report if the device falls silent again later.
            silentReported = false;
        }
    }
    cleanUp();
}

// ------------------------------------------------------------------------------- V4l2Backend

std::vector<CameraDevice> V4l2Backend::devices() {
    std::vector<CameraDevice> out;
    for (const V4l2Device& d : listV4l2Devices(dir_)) out.push_back({d.name, d.isFrontFacing});
    return out;
}

std::shared_ptr<CameraTexture> V4l2Backend::open(const std::string& name, int requestedWidth, int requestedHeight,
                                                 int requestedFps) {
    // The list is read afresh, so the name is matched against the devices present now, and a
    // suffix such as " (2)" depends on which those are.
    const std::vector<V4l2Device> list = listV4l2Devices(dir_);
    // An empty name takes the lowest-numbered device; with an empty list, begin() equals end() and
    // the blank texture is returned.
    const auto it = name.empty() ? list.begin()
                                 : std::find_if(list.begin(), list.end(), [&](const V4l2Device& d) { return d.name == name; });
    if (it == list.end()) {
        eng::logLine("camera: no camera named '" + name + "' under " + dir_ + "; its image stays empty");
        return std::make_shared<BlankCameraTexture>(name);
    }
    return std::make_shared<V4l2CameraTexture>(it->name, it->path, requestedWidth, requestedHeight, requestedFps,
                                               it->rotation);
}

}  // namespace plat
