// The live cameras and renderers, which register themselves while active and enabled, so that
// drawing never searches the scene or allocates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace eng {

class Camera;
class Renderer;

namespace render_detail {

/// One engine's live cameras and renderers, with the creation numbers they share.
struct Registry {
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
};

/// The next creation number shared by cameras and renderers.
std::uint64_t nextSequence();

template <class T>
void registerIn(std::vector<T*>& list, T* item, bool& flag) {
    if (flag) return;
    list.push_back(item);
    flag = true;
}

template <class T>
void unregisterFrom(std::vector<T*>& list, T* item, bool& flag) {
    if (!flag) return;
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) {
        *it = list.back();
        list.pop_back();
    }
    flag = false;
}

}  // namespace render_detail
}  // namespace eng
