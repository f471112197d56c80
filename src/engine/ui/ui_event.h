// A list of no-argument listeners that a UI control calls (press, pointer down, pointer up).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SceneObject;

/// Listeners run in the order they were added. A listener that throws is logged with eng::logLine
/// and the others still run: one faulty handler never takes the game down. Listeners added or
/// removed while the event runs take effect from its next run.
class UiEvent {
public:
    using Listener = std::function<void()>;

    /// Adds a listener; the id removes it again.
    int addListener(Listener listener);
    /// Removes one listener by id; false when there was none.
    bool removeListener(int id);
    void removeAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    /// Runs every listener; `kind` ("click", "pointer down"...) and the owner's path name the
    /// event in the log line of a listener that throws.
    void invoke(std::string_view kind, const SceneObject* owner = nullptr);

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace eng
