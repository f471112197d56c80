#include "ogg_file.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

namespace sg {

namespace {

// The libvorbis encoder's state for one stream, released whichever way encoding ends.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool analysing = false;
    bool streaming = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (streaming) ogg_stream_clear(&stream);
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

void append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

// Turns what the analysis has ready into packets and the packets into pages.
void drain(Encoder& e, std::string& out) {
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet) == 1) {
            ogg_stream_packetin(&e.stream, &packet);
            while (ogg_stream_pageout(&e.stream, &page) != 0) append(out, page);
        }
    }
}

// FNV-1a of the name: a stream serial number that is the same on every run.
int serialFor(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h & 0x7fffffff);
}

}  // namespace

bool writeOgg(const std::filesystem::path& path, const Signal& s, float quality) {
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, 1, static_cast<long>(kRate), quality) != 0) return false;
    vorbis_comment_add_tag(&e.comment, "ENCODER", "quaffora soundgen");
    if (vorbis_analysis_init(&e.dsp, &e.info) != 0) return false;
    vorbis_block_init(&e.dsp, &e.block);
    e.analysing = true;
    if (ogg_stream_init(&e.stream, serialFor(path.filename().string())) != 0) return false;
    e.streaming = true;

    std::string out;
    {
        ogg_packet id, comments, codebooks;
        vorbis_analysis_headerout(&e.dsp, &e.comment, &id, &comments, &codebooks);
        ogg_stream_packetin(&e.stream, &id);
        ogg_stream_packetin(&e.stream, &comments);
        ogg_stream_packetin(&e.stream, &codebooks);
        ogg_page page;
        while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);  // audio starts on a page of its own
    }

    constexpr std::size_t kBlock = 4096;
    for (std::size_t at = 0; at < s.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, s.size() - at);
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(s[at + i], -1.f, 1.f);
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        drain(e, out);
    }
    vorbis_analysis_wrote(&e.dsp, 0);  // the end of the stream: its last granule is s.size()
    drain(e, out);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0) append(out, page);

    // Written beside the target and renamed, so a reader never sees half a file.
    std::filesystem::path tmp = path;
    tmp += ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!f) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}  // namespace sg
