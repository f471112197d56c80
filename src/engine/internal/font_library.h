// The UI's fonts: DejaVu Sans (regular and bold) found through fontconfig, mapped into memory
// once and opened per pixel size from there: only the parts of a file that the faces read take
// memory (a face reads its tables and the glyphs drawn, not the whole megabyte).
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontLibrary {
public:
    FontLibrary() = default;
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Starts finding and reading the font files on a thread of their own, so the search overlaps
    /// what else a start does; load() (or the first font()) takes the answer.
    void loadInBackground();
    /// Finds and reads the font files (once; later calls return the first answer). False, with a
    /// log line, when no usable font was found: texts then draw nothing.
    bool load();
    bool loaded() const { return loaded_ && !regular_.empty(); }

    /// The font of a pixel size and style, opened on first use; nullptr without fonts.
    TTF_Font* font(int pixelSize, bool bold);

    /// Paths of the files read, and the family fontconfig reported for them.
    const std::string& regularFile() const { return regularFile_; }
    const std::string& boldFile() const { return boldFile_; }
    const std::string& family() const { return family_; }
    /// Bold is drawn by emboldening the regular face (no bold file was found).
    bool syntheticBold() const { return boldData_.empty(); }

    /// A font file mapped read-only; empty when it could not be.
    class MappedFile {
    public:
        MappedFile() = default;
        explicit MappedFile(const std::string& path);
        ~MappedFile();
        MappedFile(MappedFile&& o) noexcept { *this = std::move(o); }
        MappedFile& operator=(MappedFile&& o) noexcept;
        MappedFile(const MappedFile&) = delete;
        MappedFile& operator=(const MappedFile&) = delete;
        const std::uint8_t* data() const { return data_; }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }

    private:
        const std::uint8_t* data_ = nullptr;
        size_t size_ = 0;
    };

    /// What the search for the files found: their paths, family and bytes, and what to log.
    struct Found {
        std::string regularFile, boldFile, family;
        MappedFile regular, bold;
        std::vector<std::string> notes;
    };

private:
    std::future<Found> search_;
    bool tried_ = false;
    bool loaded_ = false;
    std::string regularFile_, boldFile_, family_;
    MappedFile regular_, boldData_;
    std::map<std::pair<int, bool>, TTF_Font*> open_;
};

}  // namespace eng
