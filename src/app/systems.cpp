#include "app/systems.h"

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/input/input.h"
#include "engine/input/virtual_accelerometer.h"

namespace app {
namespace {

// Owns the desktop's virtual accelerometer for as long as its engine runs.
class VirtualDeviceSystem : public eng::EngineSystem {
public:
    explicit VirtualDeviceSystem(eng::Input& input) : input_(input) { input_.setDevice(&device_); }
    ~VirtualDeviceSystem() override { input_.setDevice(nullptr); }

private:
    eng::Input& input_;
    eng::VirtualAccelerometer device_;
};

}  // namespace

void addEngineSystems(eng::Engine& engine, bool headless) {
    auto& input = engine.addSystem<eng::Input>();
    engine.addSystem<VirtualDeviceSystem>(input);
    engine.addSystem<eng::UiSystem>();
    engine.addSystem<eng::PhysicsWorld>();
    // Headless runs hear nothing, and their sounds follow the game clock exactly.
    engine.addSystem<eng::AudioSystem>(headless ? eng::AudioBackendKind::Silent : eng::AudioBackendKind::Mixer);
    engine.addSystem<eng::RenderSystem>();
}

}  // namespace app
