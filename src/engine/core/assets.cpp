/*
 * Builds paths for assets and data from two roots held for the whole process. Each root is read
 * from its environment variable on first use, and a setter replaces it afterwards.
 */
#include "engine/core/assets.h"

#include <cstdlib>

namespace eng {
namespace {
std::string& assetRoot() {
    static std::string root = [] {
        const char* env = std::getenv("QUAFFORA_ASSETS");
        return std::string(env && *env ? env : "assets");
    }();
    return root;
}
std::string& dataRoot() {
    static std::string root = [] {
        const char* env = std::getenv("QUAFFORA_DATA");
        return std::string(env && *env ? env : "data");
    }();
    return root;
}
std::string join(const std::string& root, std::string_view rel) {
    std::string out = root;
    // "assets" and "a.png" give "assets/a.png"; an empty root leaves the relative path as it is.
    if (!out.empty() && out.back() != '/') out += '/';
    out += rel;
    return out;
}
}  // namespace

void setAssetRoot(std::string dir) { assetRoot() = std::move(dir); }
void setDataRoot(std::string dir) { dataRoot() = std::move(dir); }
std::string assetPath(std::string_view relative) { return join(assetRoot(), relative); }
std::string dataPath(std::string_view relative) { return join(dataRoot(), relative); }

}  // namespace eng
