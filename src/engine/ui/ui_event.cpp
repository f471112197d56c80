/*
 * Keeps an ordered list of callbacks under increasing ids and calls them one after another. Each
 * run works on a copy of the list, and exceptions are caught per listener, so one failure does not
 * end the run.
 */
#include "engine/ui/ui_event.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {

// An empty function still uses up an id but is not stored, so invoke() never calls an empty
// listener and removing that id returns false.
int UiEvent::addListener(Listener listener) {
    const int id = nextId_++;
    if (listener) listeners_.push_back({id, std::move(listener)});
    return id;
}

bool UiEvent::removeListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return true;
        }
    return false;
}

void UiEvent::removeAllListeners() { listeners_.clear(); }

void UiEvent::invoke(std::string_view kind, const SceneObject* owner) {
    // Leaves before the copy below, so an event without listeners costs no allocation.
    if (listeners_.empty()) return;
    // A listener may change the list (or destroy this control) while it runs: call a copy.
    std::vector<Entry> calls = listeners_;
    for (auto& e : calls) {
        try {
            e.fn();
        } catch (const std::exception& ex) {
            logLine("ui: a " + std::string(kind) + " listener of " + (owner ? owner->path() : std::string("?")) +
                    " threw: " + ex.what());
        } catch (...) {
            logLine("ui: a " + std::string(kind) + " listener of " + (owner ? owner->path() : std::string("?")) +
                    " threw a non-standard exception");
        }
    }
}

}  // namespace eng
