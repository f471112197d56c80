// The engine: scenes, the object and component registry, the frame loop, time, random,
// object templates, stepped routines and the systems (input, physics, audio, drawing) it drives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/recorder.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"

namespace eng {

class AudioClipLibrary;
class AudioSystem;
class Display;
class FontLibrary;
class Input;
class PhysicsWorld;
class RenderSystem;
class SettingsStore;
class SpriteLibrary;
class UiSystem;
namespace render_detail {
struct Registry;
}

namespace engine_detail {
/// A small number per type, handed out on first use: the index of the type's slot in an engine.
std::size_t nextSlot();
template <class T>
std::size_t slotOf() {
    static const std::size_t slot = nextSlot();
    return slot;
}
template <class S>
concept DeclaresInterfaces = requires { typename S::Interfaces; };
}  // namespace engine_detail

/// What a system also answers for, beyond its own type: `using Interfaces = Provides<A, B>;`
/// in the system's class makes engine.system<A>() find it.
template <class... I>
struct Provides {};

/// The game clock and step lengths as components read them.
struct Time {
    double time = 0.0;           // seconds since start, as of the start of the frame
    float deltaTime = 0.f;       // this frame's length (the fixed step while in a fixed step)
    float frameDeltaTime = 0.f;  // this frame's length, also during fixed steps
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0.0;      // game time of the fixed step being run
    uint64_t frameCount = 0;     // frames completed before this one
    bool inFixedStep = false;
};

/// One loaded scene (or the persistent one), holding its root objects.
struct Scene {
    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

/// A service the frame loop drives at fixed points (input, physics, tweens, drawing...).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    /// Once, when the system has been added to its engine (and put in its slots).
    virtual void onAdded(Engine&) {}
    /// At the very start of a frame, before any step (input is read here). A system that does
    /// not override this, onFixedStep or onLateFrame is called there once and then no more (an
    /// override need not call these).
    virtual void onFrameBegin(Engine&) { idle_.frameBegin = true; }
    /// After every component's fixed step, once per fixed step (the physics step).
    virtual void onFixedStep(Engine&, float /*dt*/) { idle_.fixedStep = true; }
    /// After the frame steps and routines: late work such as tweens and layout.
    virtual void onLateFrame(Engine&, float /*dt*/) { idle_.lateFrame = true; }
    /// Drawing, after the late work.
    virtual void onDraw(Engine&) {}
    /// Just before the objects of the outgoing scene are destroyed by a scene load.
    virtual void onSceneUnloading(Engine&) {}
    /// After a scene has been built.
    virtual void onSceneLoaded(Engine&, const std::string& /*name*/) {}
    /// Right after a scene load has been asked for (loadScene), before the frame goes on.
    virtual void onSceneRequested(Engine&, const std::string& /*name*/) {}

private:
    friend class Engine;
    struct Idle {
        bool frameBegin = false, fixedStep = false, lateFrame = false;
    } idle_;  // which of the per-frame calls turned out to be the empty ones
};

/// Builds the object tree of a template and returns its root (created as a root of the active scene).
using TemplateBuilder = std::function<SceneObject*(Engine&)>;
/// Builds a scene's objects (as roots of the scene being loaded).
using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- objects
    /// Creates an active scene object under parent (nullptr: a root of the active scene).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    /// Marks an object (and everything below it) for destruction at the end of the frame.
    void destroy(SceneObject* obj);
    /// Marks one component for destruction at the end of the frame.
    void destroy(Component* c);
    /// Moves an object's root to the scene that survives scene loads.
    void dontDestroyOnLoad(SceneObject* obj);

    /// Groups creation: components created inside get their created/enabled callbacks only when
    /// the outermost scope ends, after the builder has set their fields (templates, scenes).
    class BuildScope {
    public:
        explicit BuildScope(Engine& e);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& e_;
    };

    // --- templates
    /// Registers an object template under an asset path such as "Prefabs/Items/Drink_05".
    void registerTemplate(std::string path, TemplateBuilder builder);
    bool hasTemplate(std::string_view path) const;
    /// The template paths directly inside a folder, in registration order.
    std::vector<std::string> templatesInFolder(std::string_view folder) const;
    /// Builds a copy of a template at a world position and rotation, under parent when given
    /// (then the position is local). nullptr (and a log line) when no template has that path.
    SceneObject* instantiate(std::string_view path, Vec3 position = {}, float rotationDeg = 0.f,
                             SceneObject* parent = nullptr);
    SceneObject* instantiateUnder(std::string_view path, SceneObject* parent);

    // --- scenes
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    /// Asks for a scene to be loaded at the end of this frame (the latest request wins).
    void loadScene(std::string name);
    /// Loads a scene now (start-up and tests; never from inside a callback).
    void loadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return active_->name; }
    const std::string& pendingSceneName() const { return pendingScene_; }
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    /// Every scene load asked for since the last call, in order (the recorder's scene channel).
    std::vector<std::string> drainSceneRequests() { return recorder().drainSceneRequests(); }

    // --- finding
    /// Active and enabled components of exactly type T in the loaded scenes, in creation order.
    template <class T>
    std::vector<T*> findComponents() const {
        std::vector<T*> out;
        auto it = byType_.find(typeid(T));
        if (it == byType_.end()) return out;
        for (Component* c : it->second)
            if (c && c->isActiveAndEnabled() && !c->destroying_) out.push_back(static_cast<T*>(c));
        return out;
    }
    template <class T>
    T* findComponent() const {
        auto it = byType_.find(typeid(T));
        if (it == byType_.end()) return nullptr;
        for (Component* c : it->second)
            if (c && c->isActiveAndEnabled() && !c->destroying_) return static_cast<T*>(c);
        return nullptr;
    }
    /// Every live component of exactly type T (also inactive ones), in creation order.
    template <class T>
    std::vector<T*> allComponents() const {
        std::vector<T*> out;
        auto it = byType_.find(typeid(T));
        if (it == byType_.end()) return out;
        for (Component* c : it->second)
            if (c && !c->destroying_) out.push_back(static_cast<T*>(c));
        return out;
    }
    /// The first active object, in the loaded scenes, whose path is `pathOrName` or ends with
    /// "/pathOrName".
    SceneObject* findObject(std::string_view pathOrName) const;
    /// Calls fn for every object of the loaded scenes, depth first (persistent scene first).
    void forEachObject(const std::function<void(SceneObject&)>& fn) const;

    // --- loop
    /// Runs one frame of the given length (seconds).
    void step(float frameDt);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }

    // --- systems, each in the slot of its type (and of the interfaces it declares)
    template <class S, class... Args>
    S& addSystem(Args&&... args) {
        auto s = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *s;
        fillSlot(engine_detail::slotOf<S>(), &ref, &ref);
        if constexpr (engine_detail::DeclaresInterfaces<S>) provideAll(ref, typename S::Interfaces{});
        systems_.push_back(std::move(s));
        systemsDirty_ = true;
        ref.onAdded(*this);
        return ref;
    }
    /// The system added as S or declaring S among its interfaces; nullptr when none was.
    template <class S>
    S* system() const {
        const std::size_t i = engine_detail::slotOf<S>();
        return i < slots_.size() ? static_cast<S*>(slots_[i].typed) : nullptr;
    }

    // --- values held per engine
    /// This engine's value of type T, value-initialised on first use and destroyed with the engine.
    /// The game's "one X" and its per-run state live here, so that two engines in one process
    /// never see each other's.
    template <class T>
    T& held() const {
        const std::size_t i = engine_detail::slotOf<T>();
        if (i >= held_.size()) held_.resize(i + 1);
        if (!held_[i]) held_[i] = std::make_shared<T>();
        return *static_cast<T*>(held_[i].get());
    }
    /// The slot of the one component of type T this engine's game reaches by name; it reads empty
    /// until one is put there and once that component is destroyed.
    template <class T>
    Ref<T>& one() const {
        return held<Ref<T>>();
    }

    // --- the services every engine owns
    /// The record of this engine's log lines, sounds started and scene requests, which traces
    /// drain. Free eng::logLine calls land here while this is the first engine alive (log.h).
    Recorder& recorder() const { return recorder_.recorder; }
    Input* input() const { return system<Input>(); }
    UiSystem* ui() const { return system<UiSystem>(); }
    RenderSystem* render() const { return system<RenderSystem>(); }
    PhysicsWorld* physics() const { return system<PhysicsWorld>(); }
    AudioSystem* audio() const { return system<AudioSystem>(); }
    /// The window or headless surface this engine draws to and makes its textures for.
    Display* display() const { return display_; }
    void setDisplay(Display* display);
    SpriteLibrary& sprites() { return *sprites_; }
    /// Grows whenever the object tree changes shape: an object made, destroyed, moved or
    /// (de)activated, a component added, enabled, disabled or removed; the UI's setters that move
    /// a rect count too. What caches a walk of the tree compares it with the value it last walked at.
    uint64_t structureVersion() const { return structureVersion_; }
    /// For the object model: records a change of the tree's shape.
    void noteStructureChange() { ++structureVersion_; }
    /// Whether a frame runs its draw phase (on unless told): off, a frame does all the game's work
    /// and draws nothing, which is how the game's own cost per frame is measured.
    void setDrawing(bool on) { drawing_ = on; }
    bool drawing() const { return drawing_; }
    AudioClipLibrary& clips() { return *clips_; }
    FontLibrary& fonts() { return *fonts_; }
    /// The settings store: an in-memory one until setSettings gives the engine another.
    SettingsStore& settings() const { return *settings_; }
    /// Takes the store over (closing the one before) and returns it.
    SettingsStore& setSettings(std::unique_ptr<SettingsStore> store);
    /// The cameras and renderers of this engine that are live, for drawing.
    render_detail::Registry& renderRegistry() { return *renderRegistry_; }

    /// The frame's phases by name, in the order step() runs them.
    std::vector<std::string> phaseNames();

    // --- routines (used by Component)
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(Component& owner);
    size_t runningRoutineCount() const;

private:
    struct Slot {
        void* typed = nullptr;
        EngineSystem* system = nullptr;
    };
    void fillSlot(std::size_t slot, void* typed, EngineSystem* system);
    template <class S, class... I>
    void provideAll(S& s, Provides<I...>) {
        (fillSlot(engine_detail::slotOf<I>(), static_cast<I*>(&s), &s), ...);
    }
    EngineSystem* slotSystem(std::size_t slot) const { return slot < slots_.size() ? slots_[slot].system : nullptr; }
    /// Orders the systems each phase calls, from the systems in their slots.
    void orderSystems();
    // The phases of a frame that call systems.
    void readInput();
    void runLateWork();
    void draw();
    void loadRequestedScene();
    void runFixedSteps();

    friend class SceneObject;
    friend class Component;
    friend struct NextFrameAwaiter;
    friend struct SecondsAwaiter;

    struct RoutineEntry {
        Component* owner;
        Routine::Handle handle;
        bool cancelled = false;
    };

    /// The builder registered under path; nullptr and a log line when there is none.
    const TemplateBuilder* findTemplate(std::string_view path) const;
    void onComponentAttached(Component& c);
    void onActivationChanged(SceneObject& obj, bool nowActive);
    void activateTree(SceneObject& obj);
    void deactivateTree(SceneObject& obj);
    void deliverCreated(Component& c);
    void deliverEnabled(Component& c);
    void deliverDisabled(Component& c);
    void startPending();
    void runFixedStep();
    void runFrameStep();
    void resumeRoutines();
    void processDestruction();
    void destroyNow(SceneObject& obj);
    void prefetchShownPictures();
    void unregister(Component& c);
    void compactRegistry();
    void refreshCallLists();
    void runComponents(const std::vector<uint32_t>& calls, void (Component::*callback)(), bool Component::*empty);
    void markDestroying(SceneObject& obj);

    /// The recorder, registered as the free log's sink for the engine's whole life: first made
    /// and last gone, so that what the other members log on the way in and out is kept.
    struct OwnedRecorder {
        OwnedRecorder();
        ~OwnedRecorder();
        OwnedRecorder(const OwnedRecorder&) = delete;
        OwnedRecorder& operator=(const OwnedRecorder&) = delete;
        Recorder recorder;
    };
    mutable OwnedRecorder recorder_;
    mutable std::vector<std::shared_ptr<void>> held_;  // by slot number; see held()
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::vector<std::pair<std::string, TemplateBuilder>> templates_;
    std::string pendingScene_;

    std::vector<Component*> live_;  // created components in creation order (nullptr: removed)
    // The places in live_ of the components whose fixed step and frame do something, in the same
    // order: a frame then touches only those, not every component of the scene. Made again when
    // live_ grows or is compacted, or when a component turns out to have nothing to do there.
    std::vector<uint32_t> fixedCalls_, frameCalls_;
    bool callListsDirty_ = true;
    std::unordered_map<std::type_index, std::vector<Component*>> byType_;
    std::vector<Component*> startQueue_;
    uint64_t structureVersion_ = 0;
    bool drawing_ = true;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Component*> destroyComponentQueue_;
    std::vector<SceneObject*> buildCreated_;
    int buildDepth_ = 0;
    bool registryDirty_ = false;

    std::vector<RoutineEntry> routines_;
    std::vector<Routine::Handle> runningRoutines_;  // the stack of routines being resumed

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::vector<Slot> slots_;
    std::vector<EngineSystem*> frameBeginOrder_, fixedOrder_, lateOrder_, drawOrder_;
    bool systemsDirty_ = true;
    Display* display_ = nullptr;
    // The services, destroyed after the objects and systems that use them.
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unique_ptr<AudioClipLibrary> clips_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<render_detail::Registry> renderRegistry_;
    Time time_;
    Random random_;
    double accumulator_ = 0.0;
};

}  // namespace eng
