// The interstitial counting rule: every scene change asked for on an engine, from whichever
// screen, is counted in one place (a hook the engine calls when a load is asked for), and every
// second one shows the interstitial if it is loaded.
#include <string>

#include "engine/core/engine.h"
#include "game/ads/ad_controller.h"

namespace {

// The one place scene changes are counted: every load asked for, from whichever screen.
class InterstitialPacing : public eng::EngineSystem {
public:
    void onSceneRequested(eng::Engine& engine, const std::string&) override {
        if (AdController* ads = AdController::Instance(engine).get()) ads->SceneLoading();
    }
};

}  // namespace

void AdController::countSceneChanges(eng::Engine& engine) {
    if (!engine.system<InterstitialPacing>()) engine.addSystem<InterstitialPacing>();
}

void AdController::SceneLoading() {
    if (loadingsCount % 2 != 0) Show(0.f);
    ++loadingsCount;
}
