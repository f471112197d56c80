#include "app/systems.h"

#include <memory>

#include "engine/core/engine.h"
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

void addEngineSystems(eng::Engine& engine, bool /*headless*/) {
    auto& input = engine.addSystem<eng::Input>();
    engine.addSystem<VirtualDeviceSystem>(input);
}

}  // namespace app
