/*
 * Implements the nodes of the scene tree: lookup by name, activation, moves between parents and
 * scenes, and 2D transforms. A node is owned by the list that holds it, either its parent's
 * children or its scene's roots, while parent_ is a bare pointer back up. World values are not
 * cached but computed by walking up the parents, so changing a parent needs no update below it.
 * The constructor leaves scene_ null, and it must be set before a parentless node is moved or
 * asked for its sibling index.
 */
#include "engine/core/scene_object.h"

#include "engine/core/engine.h"

namespace eng {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children and components go with their owner; their Refs must read empty from here on.
    expireRefs();
}

std::string SceneObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

// Compares whole names from the last one upwards, so "Shop/FruitTab" matches
// "Canvas/Shop/FruitTab" but "hop/FruitTab" does not.
bool SceneObject::pathEndsWith(std::string_view suffix) const {
    const SceneObject* o = this;
    while (true) {
        const size_t slash = suffix.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? suffix : suffix.substr(slash + 1);
        // o is null when the suffix has more names than there are ancestors.
        if (!o || o->name_ != last) return false;
        if (slash == std::string_view::npos) return true;
        suffix = suffix.substr(0, slash);
        o = o->parent_;
    }
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // The engine hears of a change in the effective state, not of the flag: under an inactive
    // parent the flag flips silently.
    const bool was = activeInHierarchy();
    activeSelf_ = on;
    const bool now = activeInHierarchy();
    if (was != now) engine_->onActivationChanged(*this, now);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before parent_ changes, because these getters walk up the parent chain and would
    // otherwise use the new one.
    const Vec3 wp = position();
    const float wr = worldRotationRaw();
    const Vec2 ws = lossyScale();
    const bool was = activeInHierarchy();

    std::vector<std::unique_ptr<SceneObject>>& from = parent_ ? parent_->children_ : scene_->roots;
    std::unique_ptr<SceneObject> self;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Ownership is held here between the two lists; erasing the entry without moving it
            // out would destroy this object.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    Scene* targetScene = newParent ? newParent->scene_ : scene_;
    parent_ = newParent;
    (newParent ? newParent->children_ : targetScene->roots).push_back(std::move(self));
    if (targetScene != scene_) {
        // Each descendant stores its own scene pointer, so the whole subtree is updated.
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->scene_ = targetScene;
            for (auto& c : o->children_) stack.push_back(c.get());
        }
    }
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        const Vec2 ps = parent_ ? parent_->lossyScale() : Vec2{1.f, 1.f};
        // Scales multiply down the chain, so a world scale of 2 under a parent scale of 4 needs a
        // local 0.5. Where the parent's scale is zero, the world value is stored as it is, which
        // avoids dividing by zero.
        localScale_ = {ps.x != 0.f ? ws.x / ps.x : ws.x, ps.y != 0.f ? ws.y / ps.y : ws.y};
    }
    engine_->noteStructureChange();
    // A move can change the effective state although activeSelf_ stays the same. It is reported
    // last, once the hierarchy and placement are final.
    const bool now = activeInHierarchy();
    if (was != now) engine_->onActivationChanged(*this, now);
}

// An empty path gives this object itself. At each level the first child with the name that is not
// being destroyed is taken, and the search does not return to try a later namesake.
SceneObject* SceneObject::find(std::string_view relPath) const {
    const SceneObject* o = this;
    while (!relPath.empty()) {
        const size_t slash = relPath.find('/');
        const std::string_view part = relPath.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& c : o->children_)
            if (c->name_ == part && !c->destroying_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        o = next;
        if (slash == std::string_view::npos) break;
        relPath = relPath.substr(slash + 1);
    }
    return const_cast<SceneObject*>(o);
}

SceneObject* SceneObject::findDeep(std::string_view name) const {
    for (const auto& c : children_) {
        // Skips the whole subtree of a child being destroyed, not just the child.
        if (c->destroying_) continue;
        if (c->name_ == name) return c.get();
        if (SceneObject* d = c->findDeep(name)) return d;
    }
    return nullptr;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::setAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : scene_->roots;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == this) {
            // Moved out before the erase so that the object survives it.
            auto self = std::move(*it);
            list.erase(it);
            list.push_back(std::move(self));
            engine_->noteStructureChange();
            return;
        }
}

// The sum is not wrapped: 350 under a parent at 20 gives 370, which rotation() reads as 10.
float SceneObject::worldRotationRaw() const {
    return parent_ ? parent_->worldRotationRaw() + localRot_ : localRot_;
}

Vec2 SceneObject::lossyScale() const {
    if (!parent_) return localScale_;
    const Vec2 p = parent_->lossyScale();
    // Multiplies axis by axis and ignores rotation, so it is not an exact stretch when a turned
    // child has an unevenly scaled parent.
    return {p.x * localScale_.x, p.y * localScale_.y};
}

Vec2 SceneObject::transformPoint(Vec2 local) const {
    // Scale comes first, then rotation, then translation. With scale 2, rotation 90 and position
    // (5, 0), the local point (1, 0) becomes (2, 0), then (0, 2), then (5, 2).
    const Vec2 scaled{local.x * localScale_.x, local.y * localScale_.y};
    const Vec2 inParent = localPos_.xy() + rotateDeg(scaled, localRot_);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

Vec2 SceneObject::inverseTransformPoint(Vec2 world) const {
    // Undoes transformPoint in reverse order, starting with the outermost ancestor. A zero scale
    // cannot be undone, so that axis reads 0.
    const Vec2 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    const Vec2 r = rotateDeg(inParent - localPos_.xy(), -localRot_);
    return {localScale_.x != 0.f ? r.x / localScale_.x : 0.f, localScale_.y != 0.f ? r.y / localScale_.y : 0.f};
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPos_;
    const Vec2 p = parent_->transformPoint(localPos_.xy());
    // Depth adds up along the chain, untouched by scale and rotation.
    return {p.x, p.y, parent_->position().z + localPos_.z};
}

void SceneObject::setPosition(Vec3 world) {
    if (!parent_) {
        localPos_ = world;
        return;
    }
    const Vec2 l = parent_->inverseTransformPoint(world.xy());
    localPos_ = {l.x, l.y, world.z - parent_->position().z};
}

void SceneObject::setRotation(float worldDeg) {
    localRot_ = parent_ ? worldDeg - parent_->worldRotationRaw() : worldDeg;
}

void SceneObject::attach(std::unique_ptr<Component> c, std::type_index type) {
    // Taken before the move, which leaves c empty. Owner and type are set before the engine is
    // told, and getComponent's exact match relies on that type.
    Component& ref = *c;
    c->owner_ = this;
    c->type_ = type;
    components_.push_back(std::move(c));
    engine_->onComponentAttached(ref);
}

}  // namespace eng
