// One frame as the frame probe captured it (capture_format.h), read back by the floor programs.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include "../probe/capture_format.h"
}

namespace floorcap {


// load fills the size and pixels but leaves sdl null; whoever creates that texture must also free
// it, as this struct does not.
struct Texture {
    int w = 0, h = 0;
    bool hasPixels = false;
    std::vector<uint32_t> pixels;  // ARGB8888
    SDL_Texture* sdl = nullptr;

    // True when every pixel of the rectangle (clamped to the texture) is fully opaque.
    bool opaque(int x0, int y0, int x1, int y1) const {
        // Unknown contents count as not opaque.
        if (!hasPixels) return false;
        // The far edges are exclusive. A rectangle wholly outside shrinks to nothing, and the
        // answer is then true.
        x0 = std::clamp(x0, 0, w), x1 = std::clamp(x1, 0, w), y0 = std::clamp(y0, 0, h), y1 = std::clamp(y1, 0, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] >> 24) != 0xff)
                    return false;
        return true;
    }
};

// Owns its lists, whose lengths come from the counts in c; a list the command does not use is
// empty.
struct Command {
    CaptureCommand c{};
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<SDL_FRect> rects;
};

// Commands stay in file order, which is also the order they are drawn in.
struct Capture {
    int width = 0, height = 0;
    std::map<uint64_t, Texture> textures;
    std::vector<Command> commands;
};

// Copies raw bytes, so T must be trivially copyable and laid out in memory as in the file. A short
// read gives false.
template <class T>
inline bool readPod(std::ifstream& in, T& v) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(&v), sizeof v));
}

// Expects an empty Capture, since commands are appended; on false it may be partly filled.
inline bool load(const std::string& path, Capture& cap) {
    std::ifstream in(path, std::ios::binary);
    char magic[8];
    if (!in.read(magic, 8) || std::memcmp(magic, QFRAME_MAGIC, 8) != 0) return false;
    uint32_t head[2];
    if (!readPod(in, head)) return false;
    cap.width = static_cast<int>(head[0]);
    cap.height = static_cast<int>(head[1]);
    uint32_t count = 0;
    if (!readPod(in, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t id = 0;
        uint32_t dims[3];
        if (!readPod(in, id) || !readPod(in, dims)) return false;
        Texture& t = cap.textures[id];
        t.w = static_cast<int>(dims[0]);
        t.h = static_cast<int>(dims[1]);
        t.hasPixels = dims[2] != 0;
        if (t.hasPixels) {
            // Sized before reading, because the byte count comes from the vector: 10 by 4 pixels
            // read 160 bytes.
            t.pixels.resize(static_cast<size_t>(t.w) * static_cast<size_t>(t.h));
            if (!in.read(reinterpret_cast<char*>(t.pixels.data()), static_cast<std::streamsize>(t.pixels.size() * 4)))
                return false;
        }
    }
    if (!readPod(in, count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        Command cmd;
        if (!readPod(in, cmd.c)) return false;
        // The fixed part must be read first, as it holds the counts. The lists follow it as
        // vertices, indices, then rectangles; reading them in another order would misplace
        // everything after.
        cmd.vertices.resize(cmd.c.vertexCount);
        cmd.indices.resize(cmd.c.indexCount);
        cmd.rects.resize(cmd.c.rectCount);
        auto bytes = [](auto& v) { return static_cast<std::streamsize>(v.size() * sizeof(v[0])); };
        if (!cmd.vertices.empty() && !in.read(reinterpret_cast<char*>(cmd.vertices.data()), bytes(cmd.vertices))) return false;
        if (!cmd.indices.empty() && !in.read(reinterpret_cast<char*>(cmd.indices.data()), bytes(cmd.indices))) return false;
        if (!cmd.rects.empty() && !in.read(reinterpret_cast<char*>(cmd.rects.data()), bytes(cmd.rects))) return false;
        cap.commands.push_back(std::move(cmd));
    }
    return true;
}

}  // namespace floorcap
