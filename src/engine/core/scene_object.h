// A node of a scene: name, active flag, 2D transform with depth, parent, children, components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {

class Engine;
struct Scene;

class SceneObject : public Object {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject() override;

    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    /// Names from the root down joined by '/', e.g. "Canvas/Shop/FruitTab".
    std::string path() const;
    /// True when the path is `suffix` or ends with "/" + suffix.
    bool pathEndsWith(std::string_view suffix) const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    /// Activates or deactivates this object; components below follow with enabled/disabled.
    void setActive(bool on);
    bool isDestroying() const { return destroying_; }

    /// Drawing layer (bit index) that camera masks select.
    int layer = 0;

    // --- hierarchy
    SceneObject* parent() const { return parent_; }
    /// Moves this object under a new parent (nullptr: a root of its scene), keeping its world
    /// placement when keepWorld is true.
    void setParent(SceneObject* newParent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return children_[i].get(); }
    /// The descendant at a relative path ("a/b"), active or not; nullptr if none.
    SceneObject* find(std::string_view relPath) const;
    /// The first descendant with this name, depth first; nullptr if none.
    SceneObject* findDeep(std::string_view name) const;
    SceneObject* root();
    Scene* scene() const { return scene_; }
    int siblingIndex() const;
    /// Moves this object to the end of its parent's children (drawn last among them).
    void setAsLastSibling();

    // --- transform (rotation about z in degrees, read back in 0..360)
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) { localPos_ = p; }
    float localRotation() const { return wrapDegrees360(localRot_); }
    void setLocalRotation(float deg) { localRot_ = deg; }
    /// The local rotation exactly as last set (-90 stays -90; localRotation() reads 270).
    float localRotationAsSet() const { return localRot_; }
    Vec2 localScale() const { return localScale_; }
    void setLocalScale(Vec2 s) { localScale_ = s; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    /// World rotation about z, 0..360.
    float rotation() const { return wrapDegrees360(worldRotationRaw()); }
    void setRotation(float worldDeg);
    Vec2 lossyScale() const;
    /// Local point to world (x, y); z follows the object's world z.
    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;

    // --- components
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), typeid(T));
        return raw;
    }
    /// The first component of type T (exact type first, then derived types); nullptr if none.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (c->type_ == typeid(T) && !c->destroying_) return static_cast<T*>(c.get());
        for (const auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// The first component of type T on this object or its descendants, depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (!c->destroying_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    size_t componentCount() const { return components_.size(); }
    Component* componentAt(size_t i) const { return components_[i].get(); }

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> c, std::type_index type);
    float worldRotationRaw() const;

    Engine* engine_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPos_{};
    float localRot_ = 0.f;
    Vec2 localScale_{1.f, 1.f};
};

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

}  // namespace eng
