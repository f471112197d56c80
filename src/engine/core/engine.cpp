/*
 * Drives an engine's frame and the lifetime of what lives in it: objects, components, routines and
 * systems. step() runs the phases in a fixed order, from input through fixed steps, starts, frame
 * callbacks, routines, late work and drawing to destruction and scene loading. A component enters
 * live_ and byType_ when its created callback is delivered, queues for its start when first
 * enabled, and leaves through unregister(), which blanks its place in live_ until
 * compactRegistry() closes the gap. destroy() and loadScene() only record a request, which the end
 * of the frame carries out. User callbacks may change the tree at almost any point, hence the
 * Refs, index loops and copied lists used around them.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <exception>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/internal/render_registry.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/settings/settings_store.h"
#include "engine/internal/font_library.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"

namespace eng {

namespace engine_detail {
// The counter is shared by the whole process, so a type has the same slot number in every engine.
// Systems and held values draw from the same sequence, which leaves gaps in each engine's slots_
// and held_.
std::size_t nextSlot() {
    static std::size_t next = 0;
    return next++;
}
}  // namespace engine_detail

// ---------------------------------------------------------------- Component

Engine& Component::engine() const { return owner_->engine(); }

// Before the created callback, or once destruction is marked, only the flag changes. Whoever
// delivers the created callback later reads enabled_ and goes on to the enabled one.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (!created_ || destroying_) return;
    if (on)
        engine().deliverEnabled(*this);
    else
        engine().deliverDisabled(*this);
}

void Component::startRoutine(Routine routine) { engine().startRoutine(*this, std::move(routine)); }

void Component::stopAllRoutines() { engine().stopRoutines(*this); }

// ---------------------------------------------------------------- awaiters

void NextFrameAwaiter::await_suspend(Routine::Handle h) const noexcept {
    // Stores the current frame number, and resumeRoutines() waits for a greater one. A routine
    // that suspends here in frame 7 is therefore resumed in frame 8, even if the routine phase of
    // frame 7 is still to come.
    h.promise().wait = {RoutineWait::Kind::NextFrame, h.promise().engine->time().frameCount, 0.0};
}

void SecondsAwaiter::await_suspend(Routine::Handle h) const noexcept {
    // The clock only moves at the end of a frame, so the wait counts from the start of the current
    // one: 0.5 seconds asked for in a frame that began at 2.0 ends in the first frame that begins
    // at 2.5 or later.
    h.promise().wait = {RoutineWait::Kind::Seconds, 0, h.promise().engine->time().time + static_cast<double>(seconds)};
}

// ---------------------------------------------------------------- Engine

Engine::OwnedRecorder::OwnedRecorder() { log_detail::attach(recorder); }

Engine::OwnedRecorder::~OwnedRecorder() { log_detail::detach(recorder); }

Engine::Engine()
    : persistent_(std::make_unique<Scene>()),
      active_(std::make_unique<Scene>()),
      settings_(SettingsStore::inMemory()),
      sprites_(std::make_unique<SpriteLibrary>()),
      clips_(std::make_unique<AudioClipLibrary>()),
      fonts_(std::make_unique<FontLibrary>()),
      renderRegistry_(std::make_unique<render_detail::Registry>()) {
    persistent_->name = "DontDestroyOnLoad";
}

Engine::~Engine() {
    // Objects go first so their disabled/destroyed callbacks still find the systems.
    for (int guard = 0; guard < 8 && (!active_->roots.empty() || !persistent_->roots.empty()); ++guard) {
        // Destroyed callbacks may create new roots, hence the repeated rounds, capped at 8. The
        // Refs read empty if destroying one root has already taken another with it.
        std::vector<Ref<SceneObject>> roots;
        for (auto& r : active_->roots) roots.emplace_back(r.get());
        for (auto& r : persistent_->roots) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
    // A coroutine handle does not free its frame by itself, so routines still suspended are
    // destroyed by hand.
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    // Later systems may hold on to earlier ones (the virtual device to its input): last in, first out.
    slots_.clear();
    // These lists hold raw pointers into systems_ and must not outlive it. With the slots emptied
    // as well, system<T>() returns nullptr to a system's destructor.
    frameBeginOrder_.clear();
    fixedOrder_.clear();
    lateOrder_.clear();
    drawOrder_.clear();
    while (!systems_.empty()) systems_.pop_back();
}

// typed must already point to the slot's own type, because system<S>() casts the void pointer
// straight back to S, and an interface may sit at another address than the system itself. A second
// system for the same slot replaces the first there, though both stay in systems_ and are still
// called.
void Engine::fillSlot(std::size_t slot, void* typed, EngineSystem* system) {
    if (slots_.size() <= slot) slots_.resize(slot + 1);
    slots_[slot] = {typed, system};
}

void Engine::setDisplay(Display* display) {
    display_ = display;
    sprites_->setDisplay(display);
}

// A null store becomes a new in-memory one, so settings() always has something to dereference.
// References to the previous store end here.
SettingsStore& Engine::setSettings(std::unique_ptr<SettingsStore> store) {
    if (!store) store = SettingsStore::inMemory();
    settings_ = std::move(store);
    return *settings_;
}

// The parent's children_ or the scene's roots own the object; the returned pointer is borrowed. A
// child takes its parent's scene, so one made under a persistent object also survives scene loads.
SceneObject* Engine::createObject(std::string name, SceneObject* parent) {
    ++structureVersion_;
    auto obj = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(obj));
    } else {
        raw->scene_ = active_.get();
        active_->roots.push_back(std::move(obj));
    }
    if (buildDepth_ > 0) buildCreated_.push_back(raw);
    return raw;
}

// Flags the whole subtree at once, so searches skip it and its components get no more step
// callbacks, although the memory stays until the object is really removed.
void Engine::markDestroying(SceneObject& obj) {
    obj.destroying_ = true;
    for (auto& c : obj.components_) c->destroying_ = true;
    for (auto& ch : obj.children_) markDestroying(*ch);
}

// Only the top object is queued, as freeing it frees the rest. Destroying it again, or destroying
// something below it afterwards, finds the flag set and does nothing.
void Engine::destroy(SceneObject* obj) {
    if (!obj || obj->destroying_) return;
    markDestroying(*obj);
    destroyQueue_.push_back(obj);
}

void Engine::destroy(Component* c) {
    if (!c || c->destroying_) return;
    c->destroying_ = true;
    destroyComponentQueue_.push_back(c);
}

void Engine::dontDestroyOnLoad(SceneObject* obj) {
    if (!obj) return;
    SceneObject* root = obj->root();
    if (root->scene_ == persistent_.get()) return;
    auto& from = root->scene_->roots;
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == root) {
            // Moves the pointer out before the erase, which would otherwise destroy the object.
            // Its address does not change, so pointers to it stay valid.
            persistent_->roots.push_back(std::move(*it));
            from.erase(it);
            break;
        }
    // Each object stores its own scene_, so the whole subtree has to be updated, or children
    // created later would inherit the old scene.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->scene_ = persistent_.get();
        for (auto& c : o->children_) stack.push_back(c.get());
    }
}

// ---------------------------------------------------------------- build scopes and callbacks

Engine::BuildScope::BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }

Engine::BuildScope::~BuildScope() {
    if (--e_.buildDepth_ > 0) return;
    // Deliver in attach order, once every field of the built trees has been set.
    std::vector<SceneObject*> built;
    // Takes the list away before any callback runs, since a callback may open a build scope of its
    // own and fill buildCreated_ again.
    built.swap(e_.buildCreated_);
    std::vector<Component*> comps;
    for (SceneObject* o : built)
        for (auto& c : o->components_)
            if (c->inBuild_) comps.push_back(c.get());
    std::vector<Ref<Component>> refs(comps.begin(), comps.end());
    // Cleared for all of them before the first callback: deliverEnabled() and activateTree() pass
    // over a component still marked as in a build, so one callback could not switch on another
    // component of the same build.
    for (Component* c : comps) c->inBuild_ = false;
    for (auto& r : refs) {
        Component* c = r.get();
        // An earlier callback in this loop may have removed the component, or activated its object
        // and so delivered it already.
        if (!c || c->destroying_ || c->created_) continue;
        // Components of an inactive object stay uncreated; activateTree() delivers them when the
        // object is first activated.
        if (!c->owner_->activeInHierarchy()) continue;
        e_.deliverCreated(*c);
        if (r.get() && c->enabled_) e_.deliverEnabled(*c);
    }
}

// Outside a build the callbacks run at once, before the caller can set fields on the new
// component. Inside one they wait for the outermost scope to end.
void Engine::onComponentAttached(Component& c) {
    ++structureVersion_;
    if (buildDepth_ > 0) {
        c.inBuild_ = true;
        // A component added inside a build to an object that existed before it still needs delivery.
        if (std::find(buildCreated_.begin(), buildCreated_.end(), c.owner_) == buildCreated_.end())
            buildCreated_.push_back(c.owner_);
        return;
    }
    if (!c.owner_->activeInHierarchy() || c.owner_->destroying_) return;
    Ref<Component> r(&c);
    deliverCreated(c);
    if (r.get() && c.enabled_) deliverEnabled(c);
}

// Registers the component before onCreated(), so allComponents() called from that callback already
// includes it. registryIndex_ remembers its place in live_ so that unregister() needs no search
// there.
void Engine::deliverCreated(Component& c) {
    if (c.created_) return;
    c.created_ = true;
    c.registryIndex_ = live_.size();
    live_.push_back(&c);
    callListsDirty_ = true;
    byType_[c.type_].push_back(&c);
    c.onCreated();
}

// live_ means that the component is enabled in an active object and has been told so. Redundant
// calls return early, so enabled and disabled callbacks are not repeated for the same state.
void Engine::deliverEnabled(Component& c) {
    if (c.live_ || !c.created_ || !c.enabled_ || c.destroying_ || c.inBuild_) return;
    if (!c.owner_->activeInHierarchy()) return;
    ++structureVersion_;
    // Set before onEnabled(), because startRoutine() refuses a component that is not live and the
    // callback may want to start one.
    c.live_ = true;
    // The start comes once in a component's life. startQueued_ keeps it from being queued twice
    // when it is switched off and on again before its start.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
    c.onEnabled();
}

// live_ drops before the callback, so a routine started from onDisabled() is refused. Routines do
// not survive a disable; enabling the component again does not bring them back.
void Engine::deliverDisabled(Component& c) {
    if (!c.live_) return;
    ++structureVersion_;
    c.live_ = false;
    c.onDisabled();
    stopRoutines(c);
}

void Engine::onActivationChanged(SceneObject& obj, bool nowActive) {
    ++structureVersion_;
    if (nowActive)
        activateTree(obj);
    else
        deactivateTree(obj);
}

// Parents get their callbacks before their children. A child that is itself switched off stops the
// walk, and its own subtree stays inactive.
void Engine::activateTree(SceneObject& obj) {
    if (!obj.activeSelf_ || obj.destroying_) return;
    Ref<SceneObject> self(&obj);
    // Goes by index because a callback may add a component and reallocate the list; the new one is
    // then reached by this loop too.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        if (c.inBuild_) continue;
        Ref<Component> r(&c);
        if (!c.created_) deliverCreated(c);
        if (r.get() && c.enabled_) deliverEnabled(c);
        if (!self.get() || !obj.activeInHierarchy()) return;  // a callback turned the tree off again
    }
    // Works from a copied list, as callbacks may destroy children or move them elsewhere. The
    // parent check leaves out a child that has moved away.
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(obj.children_.size());
    for (auto& ch : obj.children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (SceneObject* ch = k.get(); ch && ch->parent_ == &obj) activateTree(*ch);
}

// A child already switched off by itself is skipped, since its components were told when that
// happened.
void Engine::deactivateTree(SceneObject& obj) {
    for (size_t i = 0; i < obj.components_.size(); ++i) deliverDisabled(*obj.components_[i]);
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(obj.children_.size());
    for (auto& ch : obj.children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (SceneObject* ch = k.get(); ch && ch->activeSelf_) deactivateTree(*ch);
}

// ---------------------------------------------------------------- templates and scenes

void Engine::registerTemplate(std::string path, TemplateBuilder builder) {
    // Registering a path again swaps the builder in place, so the template keeps its position in
    // the order templatesInFolder() reports.
    for (auto& t : templates_)
        if (t.first == path) {
            t.second = std::move(builder);
            return;
        }
    templates_.emplace_back(std::move(path), std::move(builder));
}

bool Engine::hasTemplate(std::string_view path) const {
    for (const auto& t : templates_)
        if (t.first == path) return true;
    return false;
}

std::vector<std::string> Engine::templatesInFolder(std::string_view folder) const {
    std::vector<std::string> out;
    for (const auto& t : templates_) {
        const std::string& p = t.first;
        // The folder comes without a trailing slash. For "Prefabs/Items" (13 characters),
        // "Prefabs/Items/Drink_05" has its slash at index 13 and none after it, so it is listed;
        // "Prefabs/Items/Old/Cup" has another and is not. The length test comes first, so that
        // p[13] exists and the name after it is not empty.
        if (p.size() > folder.size() + 1 && p.compare(0, folder.size(), folder) == 0 && p[folder.size()] == '/' &&
            p.find('/', folder.size() + 1) == std::string::npos)
            out.push_back(p);
    }
    return out;
}

// The result points into templates_, so it holds only until another path is added.
const TemplateBuilder* Engine::findTemplate(std::string_view path) const {
    for (const auto& t : templates_)
        if (t.first == path) return &t.second;
    recorder().log("template not found: " + std::string(path));
    return nullptr;
}

SceneObject* Engine::instantiate(std::string_view path, Vec3 position, float rotationDeg, SceneObject* parent) {
    const TemplateBuilder* builder = findTemplate(path);
    if (!builder) return nullptr;
    // Opened before the builder runs and closed on return, so the components' first callbacks
    // already see the final parent, position and rotation. Inside an outer build they wait for
    // that one instead.
    BuildScope scope(*this);
    SceneObject* root = (*builder)(*this);
    if (!root) return nullptr;
    if (parent) root->setParent(parent, false);
    root->setPosition(position);
    root->setRotation(rotationDeg);
    return root;
}

// Unlike instantiate(), sets no position or rotation of its own after the builder has run.
SceneObject* Engine::instantiateUnder(std::string_view path, SceneObject* parent) {
    const TemplateBuilder* builder = findTemplate(path);
    if (!builder) return nullptr;
    BuildScope scope(*this);
    SceneObject* root = (*builder)(*this);
    if (root && parent) root->setParent(parent, false);
    return root;
}

void Engine::registerScene(std::string name, SceneBuilder builder) { sceneBuilders_[std::move(name)] = std::move(builder); }

bool Engine::hasScene(std::string_view name) const { return sceneBuilders_.find(name) != sceneBuilders_.end(); }

void Engine::loadScene(std::string name) {
    recorder().sceneRequest(name);
    // An empty name is how "nothing pending" is stored, so asking for an empty name leaves no
    // scene to load and cancels an earlier request.
    pendingScene_ = std::move(name);
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->onSceneRequested(*this, pendingScene_);
}

// An unknown name is logged and leaves the current scene as it is. Roots in the persistent scene
// are not touched by the load.
void Engine::loadSceneNow(const std::string& name) {
    auto it = sceneBuilders_.find(name);
    if (it == sceneBuilders_.end()) {
        recorder().log("scene not found: " + name);
        return;
    }
    for (auto& s : systems_) s->onSceneUnloading(*this);
    for (int guard = 0; guard < 8 && !active_->roots.empty(); ++guard) {
        std::vector<Ref<SceneObject>> roots;
        for (auto& r : active_->roots) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
    compactRegistry();
    // The outgoing scene's pictures go with it; the new one decodes what it draws.
    sprites_->releasePictures();
    // The new scene must be in place before its builder runs, because createObject() puts roots
    // into active_.
    active_ = std::make_unique<Scene>();
    active_->name = name;
    {
        // The inner block closes the build scope before the systems hear of the load, so in
        // onSceneLoaded() the new components have had their created and enabled callbacks.
        BuildScope scope(*this);
        it->second(*this);
    }
    for (auto& s : systems_) s->onSceneLoaded(*this, name);
    prefetchShownPictures();
}

void Engine::prefetchShownPictures() {
    // What the new scene shows decodes side by side before its first frame waits for it; hidden
    // pictures wait until they are shown.
    for (Image* img : findComponents<Image>())
        if (img->color.a > 0.f) sprites_->prefetch(img->sprite);
    for (SpriteRenderer* r : findComponents<SpriteRenderer>())
        if (r->color.a > 0.f) sprites_->prefetch(r->sprite);
    sprites_->dropDecodesAhead();  // asked for before the scene was built, and not shown by it
}

// ---------------------------------------------------------------- finding

void Engine::forEachObject(const std::function<void(SceneObject&)>& fn) const {
    // The stack holds raw pointers, so fn must not free objects. Calling destroy() from it is fine
    // for the walk: the object is only marked, and it and its subtree are skipped if not yet
    // visited.
    std::vector<SceneObject*> stack;
    for (const Scene* s : {persistent_.get(), active_.get()}) {
        // Pushed in reverse so that they come off in order: roots A (with children A1 and A2) and
        // B are visited as A, A1, A2, B.
        for (auto it = s->roots.rbegin(); it != s->roots.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (o->destroying_) continue;
            fn(*o);
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
        }
    }
}

SceneObject* Engine::findObject(std::string_view pathOrName) const {
    SceneObject* found = nullptr;
    // The walk cannot be cut short, so objects after the first match are still visited but
    // ignored.
    forEachObject([&](SceneObject& o) {
        if (!found && o.activeInHierarchy() && o.pathEndsWith(pathOrName)) found = &o;
    });
    return found;
}

// ---------------------------------------------------------------- the frame

void Engine::startPending() {
    // The queue may grow while it is walked: a component enabled by another's onStart() is started
    // in this same pass. Entries blanked by unregister() are skipped.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        // Cleared even when the start is then skipped, so a component disabled before its start is
        // queued again the next time it is enabled.
        c->startQueued_ = false;
        if (c->destroying_ || !c->live_ || c->started_) continue;
        c->started_ = true;
        c->onStart();
    }
    startQueue_.clear();
}

void Engine::refreshCallLists() {
    if (!callListsDirty_) return;
    callListsDirty_ = false;
    fixedCalls_.clear();
    frameCalls_.clear();
    for (size_t i = 0; i < live_.size(); ++i) {
        const Component* c = live_[i];
        if (!c) continue;
        if (!c->noFixedStep_) fixedCalls_.push_back(static_cast<uint32_t>(i));
        if (!c->noFrame_) frameCalls_.push_back(static_cast<uint32_t>(i));
    }
}

// Components created during a pass wait for the next one, as they are after the list's end.
void Engine::runComponents(const std::vector<uint32_t>& calls, void (Component::*callback)(), bool Component::*empty) {
    // calls refers to one of the two lists rebuilt here, so its size may be read only afterwards.
    // During the pass the lists are merely marked dirty, never rebuilt.
    refreshCallLists();
    const size_t n = calls.size();
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = calls[k];
        Component* c = i < live_.size() ? live_[i] : nullptr;
        if (c && c->live_ && c->started_ && !c->destroying_) {
            (c->*callback)();
            // The flag is read after the call, which may have set it; the component then drops out
            // when the lists are next rebuilt. Reading it is possible even after destroy(), which
            // defers the freeing.
            if (c->*empty) callListsDirty_ = true;
        }
    }
}

void Engine::runFixedStep() { runComponents(fixedCalls_, &Component::onFixedStep, &Component::noFixedStep_); }

void Engine::runFrameStep() { runComponents(frameCalls_, &Component::onFrame, &Component::noFrame_); }

// Which systems each phase calls, in order. Input is read first, then the UI routes the pointer
// (so a press it takes never reaches the game), then any other system's frame start; physics
// steps after every component's fixed step; the UI's tweens and layout run first in late work;
// the render system draws first. A system whose call of a phase was found empty is left out.
void Engine::orderSystems() {
    systemsDirty_ = false;
    EngineSystem* input = slotSystem(engine_detail::slotOf<Input>());
    EngineSystem* ui = slotSystem(engine_detail::slotOf<UiSystem>());
    EngineSystem* physics = slotSystem(engine_detail::slotOf<PhysicsWorld>());
    EngineSystem* render = slotSystem(engine_detail::slotOf<RenderSystem>());
    // Puts the named systems first, then the others in the order they were added. With audio, UI
    // and input added in that order, the list {input, ui} gives input, UI, audio.
    auto inOrder = [this](std::initializer_list<EngineSystem*> first, bool EngineSystem::Idle::*idle) {
        std::vector<EngineSystem*> out;
        for (EngineSystem* s : first)
            if (s) out.push_back(s);
        for (const auto& s : systems_)
            if (std::find(out.begin(), out.end(), s.get()) == out.end()) out.push_back(s.get());
        if (idle) out.erase(std::remove_if(out.begin(), out.end(), [idle](EngineSystem* s) { return s->idle_.*idle; }), out.end());
        return out;
    };
    frameBeginOrder_ = inOrder({input, ui}, &EngineSystem::Idle::frameBegin);
    fixedOrder_ = inOrder({physics}, &EngineSystem::Idle::fixedStep);
    lateOrder_ = inOrder({ui}, &EngineSystem::Idle::lateFrame);
    // Drawing has no idle flag, so every system is kept here.
    drawOrder_ = inOrder({render}, nullptr);
}

std::vector<std::string> Engine::phaseNames() {
    return {"input", "fixed steps", "start", "frame", "routines", "late work", "draw", "destroy", "scene load"};
}

void Engine::readInput() {
    // A system added or found idle during this loop only sets systemsDirty_; the list itself stays
    // as it is until the next frame orders it anew.
    for (EngineSystem* s : frameBeginOrder_) {
        s->onFrameBegin(*this);
        if (s->idle_.frameBegin) systemsDirty_ = true;
    }
}

void Engine::runLateWork() {
    for (EngineSystem* s : lateOrder_) {
        s->onLateFrame(*this, time_.frameDeltaTime);
        if (s->idle_.lateFrame) systemsDirty_ = true;
    }
}

void Engine::draw() {
    if (!drawing_) return;
    for (EngineSystem* s : drawOrder_) s->onDraw(*this);
}

void Engine::loadRequestedScene() {
    if (pendingScene_.empty()) return;
    std::string next;
    // Emptied before the load, so a scene requested while this one is being built stays pending
    // and loads at the end of the next frame.
    next.swap(pendingScene_);
    loadSceneNow(next);
}

void Engine::runFixedSteps() {
    // Components made while input was read start before their first fixed step.
    startPending();
    const double fixedDt = time_.fixedDeltaTime;
    const float frameDt = time_.frameDeltaTime;
    // Time left over carries to the next frame. With a step of 0.02, a frame of 0.05 runs two
    // steps and leaves about 0.01; the next such frame has 0.06 and runs three. The small
    // tolerance keeps rounding from putting off a step that is due. fixedDeltaTime must be above
    // zero for the loop to end.
    while (accumulator_ + 1e-9 >= fixedDt) {
        accumulator_ -= fixedDt;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        runFixedStep();
        for (EngineSystem* s : fixedOrder_) {
            s->onFixedStep(*this, time_.fixedDeltaTime);
            if (s->idle_.fixedStep) systemsDirty_ = true;
        }
        time_.fixedTime += fixedDt;
        time_.inFixedStep = false;
        time_.deltaTime = frameDt;
        // Components enabled during this step get their start now, so they can take part in the
        // next fixed step of the same frame.
        startPending();
    }
}

void Engine::step(float frameDt) {
    // Cap the catch-up so that a long stall does not run a burst of fixed steps.
    if (!(frameDt >= 0.f)) frameDt = 0.f;
    // The negated test above also turns NaN into 0. With the default step of 0.02, the cap plus a
    // leftover shorter than one step allows at most 17 fixed steps in a frame.
    if (frameDt > 0.3333f) frameDt = 0.3333f;
    time_.deltaTime = time_.frameDeltaTime = frameDt;
    accumulator_ += frameDt;

    // One frame, in the order of phaseNames() (and the README's frame line).
    if (systemsDirty_) orderSystems();
    readInput();
    runFixedSteps();
    startPending();
    runFrameStep();
    resumeRoutines();
    runLateWork();
    draw();
    // Runs before the scene load, while the queued raw pointers still refer to objects of the
    // current scene.
    processDestruction();
    loadRequestedScene();

    compactRegistry();
    // Advanced last, so that throughout a frame every phase reads the time at which it began.
    time_.time += frameDt;
    ++time_.frameCount;
}

// ---------------------------------------------------------------- destruction

void Engine::unregister(Component& c) {
    if (c.created_) {
        // Blanked rather than erased, because the call lists and the other components'
        // registryIndex_ refer to positions in live_.
        if (c.registryIndex_ < live_.size() && live_[c.registryIndex_] == &c) live_[c.registryIndex_] = nullptr;
        auto& v = byType_[c.type_];
        v.erase(std::remove(v.begin(), v.end(), &c), v.end());
        registryDirty_ = true;
    }
    for (auto& q : startQueue_)
        if (q == &c) q = nullptr;
}

// Closes the gaps while keeping creation order: A, null, C becomes A, C, and C's index goes from 2
// to 1. The call lists then hold old positions and must be rebuilt.
void Engine::compactRegistry() {
    if (!registryDirty_) return;
    registryDirty_ = false;
    size_t w = 0;
    for (size_t r = 0; r < live_.size(); ++r)
        if (live_[r]) {
            live_[r]->registryIndex_ = w;
            live_[w++] = live_[r];
        }
    live_.resize(w);
    callListsDirty_ = true;
}

// Works in passes over the whole subtree, parents first: all are disabled, then all told of their
// destruction, then all unregistered, and only then freed. An onDestroyed() callback can thus
// still reach the other objects of its tree.
void Engine::destroyNow(SceneObject& obj) {
    ++structureVersion_;
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&obj};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    // Marked before the callbacks, so that none of them can enable a component of this tree again
    // or start a routine on it.
    markDestroying(obj);
    for (SceneObject* o : order)
        for (auto& c : o->components_) deliverDisabled(*c);
    for (SceneObject* o : order)
        for (auto& c : o->components_)
            if (c->created_) c->onDestroyed();
    for (SceneObject* o : order)
        for (auto& c : o->components_) {
            stopRoutines(*c);
            unregister(*c);
            c->expireRefs();
        }
    // Freeing the root frees the subtree.
    auto& list = obj.parent_ ? obj.parent_->children_ : obj.scene_->roots;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &obj) {
            // Taken out of the list first, so the destructors run when the list no longer contains
            // the object.
            std::unique_ptr<SceneObject> dead = std::move(*it);
            list.erase(it);
            break;
        }
}

void Engine::processDestruction() {
    if (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) ++structureVersion_;
    // Callbacks may ask for more destruction, which further rounds handle within the same frame.
    // After 16 rounds the rest stays queued for the next frame.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !destroyComponentQueue_.empty()); ++guard) {
        std::vector<Component*> comps;
        comps.swap(destroyComponentQueue_);
        std::vector<Ref<Component>> compRefs(comps.begin(), comps.end());
        for (auto& r : compRefs) {
            Component* c = r.get();
            if (!c) continue;
            deliverDisabled(*c);
            if (c->created_) c->onDestroyed();
            stopRoutines(*c);
            unregister(*c);
            c->expireRefs();
            auto& list = c->owner_->components_;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == c) {
                    std::unique_ptr<Component> dead = std::move(*it);
                    list.erase(it);
                    break;
                }
        }
        std::vector<SceneObject*> objs;
        objs.swap(destroyQueue_);
        std::vector<Ref<SceneObject>> refs(objs.begin(), objs.end());
        for (auto& r : refs)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
}

// ---------------------------------------------------------------- routines

void Engine::startRoutine(Component& owner, Routine routine) {
    // The engine takes over the coroutine frame here and must destroy it on every path, including
    // the refusal below.
    Routine::Handle h = routine.release();
    if (!h) return;
    if (!owner.live_ || owner.destroying_) {
        recorder().log("routine not started: its component is not active");
        h.destroy();
        return;
    }
    h.promise().engine = this;
    routines_.push_back({&owner, h, false});
    // Kept as an index, because the routine may start others while it runs and so reallocate
    // routines_.
    const size_t index = routines_.size() - 1;
    // The routine runs at once up to its first wait. Being on this stack tells stopRoutines() not
    // to destroy a frame that is still executing.
    runningRoutines_.push_back(h);
    h.resume();
    runningRoutines_.pop_back();
    RoutineEntry& e = routines_[index];
    if (e.handle == h && (h.done() || e.cancelled)) {
        // Read before destroy(), as the promise lives inside the coroutine frame.
        if (h.promise().error) recorder().log("routine ended with an error");
        h.destroy();
        e.handle = {};
    }
}

void Engine::stopRoutines(Component& owner) {
    for (auto& e : routines_) {
        if (e.owner != &owner || !e.handle) continue;
        if (std::find(runningRoutines_.begin(), runningRoutines_.end(), e.handle) != runningRoutines_.end()) {
            e.cancelled = true;  // destroyed once it suspends
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

size_t Engine::runningRoutineCount() const {
    size_t n = 0;
    for (const auto& e : routines_)
        if (e.handle && !e.cancelled) ++n;
    return n;
}

void Engine::resumeRoutines() {
    // Routines started during this pass have already run their first part in startRoutine(), so
    // they wait until the next frame's pass.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = routines_[i].handle;
        if (!h || routines_[i].cancelled) continue;
        const RoutineWait& w = h.promise().wait;
        bool due = true;
        if (w.kind == RoutineWait::Kind::NextFrame) due = time_.frameCount > w.afterFrame;
        if (w.kind == RoutineWait::Kind::Seconds) due = time_.time + 1e-9 >= w.until;
        if (!due) continue;
        runningRoutines_.push_back(h);
        h.resume();
        runningRoutines_.pop_back();
        if (routines_[i].handle == h && (h.done() || routines_[i].cancelled)) {
            if (h.promise().error) recorder().log("routine ended with an error");
            h.destroy();
            routines_[i].handle = {};
        }
    }
    // Entries are removed only when no routine is being resumed, since startRoutine() and the loop
    // above hold indexes into the list across a resume.
    if (runningRoutines_.empty())
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.handle; }),
                        routines_.end());
}

}  // namespace eng
