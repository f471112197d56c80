// Temporary folders for tests: each one fresh, empty and the caller's alone, so tests that run in
// parallel (ctest -j) or twice in one process never share a file.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace test_support {

/// A new, empty folder `quaffora-TAG-XXXXXX` under the system's temporary folder (mkdtemp: the
/// name is unique across processes). It stays; see TempDir for one that cleans up.
inline std::filesystem::path makeTempDir(std::string_view tag) {
    std::string tmpl = (std::filesystem::temp_directory_path() / ("quaffora-" + std::string(tag) + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder from " + tmpl);
    return tmpl;
}

/// A temporary folder of the test's own, removed with all it holds when the object goes.
class TempDir {
public:
    explicit TempDir(std::string_view tag) : path_(makeTempDir(tag)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace test_support
