#include "app/systems.h"

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "engine/input/input.h"
#include "engine/input/virtual_accelerometer.h"
#include "engine/core/log.h"
#include "game/localisation/localization.h"
#include "platform/ads/test_ad_service.h"
#include "platform/native/desktop_native.h"
#include "scenes/ads_setup.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/browser_services.h"
#endif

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
#ifdef __EMSCRIPTEN__
    engine.addSystem<plat::web::BrowserServices>(input);  // the page's sensor, ahead of the desktop controls
#endif
    engine.addSystem<eng::UiSystem>();
    engine.addSystem<eng::PhysicsWorld>();
    // Headless runs hear nothing, and their sounds follow the game clock exactly.
    engine.addSystem<eng::AudioSystem>(headless ? eng::AudioBackendKind::Silent : eng::AudioBackendKind::Mixer);
    engine.addSystem<eng::RenderSystem>();
}

void addPlatformServices(eng::Engine& engine, const std::string& adsOption) {
    plat::ads::TestAdSettings settings;
    std::string error;
    const nlohmann::json& ads = scenes::adsConfig();
    if (auto it = ads.find("testService"); it != ads.end() && !plat::ads::applyTestAdSettings(*it, settings, error))
        eng::logLine("config: " + error + "; the service's own settings are used");
    // The command line was checked when it was parsed.
    if (!adsOption.empty()) plat::ads::parseTestAdOption(adsOption, settings, error);
    // After the UI, so that an ad's overlay sees its own taps before the game is kept from its keys.
    engine.addSystem<plat::ads::TestAdService>(engine, std::move(settings), [](std::string_view key) {
        return Localization::inst->GetLabel(key);
    });
    plat::native::addDesktopNativeBridge(engine);
}

}  // namespace app
