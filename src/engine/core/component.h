// The base of every behaviour attached to a scene object, with the engine's callbacks.
#pragma once

#include <cstddef>
#include <string>
#include <typeindex>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class SceneObject;

/// A behaviour on a scene object. Callbacks run in this order: created, enabled, started (once,
/// before the first fixed step or frame), fixed step, frame, disabled, destroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    /// The scene object this component is attached to.
    SceneObject& object() const { return *owner_; }
    /// The engine that runs this component.
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    /// Enables or disables the component; callbacks follow when its object is active.
    void setEnabled(bool on);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }
    bool started() const { return started_; }

    /// Starts a stepped routine on this component; it runs at once up to its first wait and is
    /// stopped when the component is disabled or destroyed.
    void startRoutine(Routine routine);
    /// Stops every stepped routine running on this component.
    void stopAllRoutines();

    template <class T>
    T* getComponent() const;

    /// The type under which the engine indexes this component.
    std::type_index typeIndex() const { return type_; }

protected:
    /// Once, when the component first becomes part of an active object (after its fields are set
    /// for template and scene objects).
    virtual void onCreated() {}
    /// Each time it becomes active and enabled.
    virtual void onEnabled() {}
    /// Once, before its first fixed step or frame.
    virtual void onStart() {}
    /// Every fixed physics step while active and enabled. A component that does not override it is
    /// called once and then left out of the fixed steps (an override need not call this one).
    virtual void onFixedStep() { noFixedStep_ = true; }
    /// Every frame while active and enabled; left out, as above, where it is not overridden.
    virtual void onFrame() { noFrame_ = true; }
    /// Each time it stops being active and enabled (also before destruction).
    virtual void onDisabled() {}
    /// Once, at the end of the frame in which it (or its object) was destroyed.
    virtual void onDestroyed() {}

private:
    friend class Engine;
    friend class SceneObject;

    SceneObject* owner_ = nullptr;
    std::type_index type_ = typeid(void);
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;  // onEnabled delivered and onDisabled not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool inBuild_ = false;       // attached inside an open build scope
    bool noFixedStep_ = false;   // onFixedStep is the empty one: the engine stops calling it
    bool noFrame_ = false;       // the same for onFrame
    size_t registryIndex_ = 0;  // slot in the engine's live list
};

}  // namespace eng
