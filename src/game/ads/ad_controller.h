// The banner along the bottom for the whole run and an interstitial on every second scene change.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "platform/ads/banner_interstitial.h"

/// Wraps the banner-and-interstitial SDK. It survives scene loads; the scenes make one per engine.
class AdController : public eng::Component {
public:
    // Set with the scene.
    std::string bannerIdAndroid;
    std::string interIdAndroid;
    std::string bannerIdiOS;  ///< for an iOS build; never read here
    std::string interIdiOS;   ///< for an iOS build; never read here
    /// The two fixed test-device ids every request carries after the simulator marker.
    std::vector<std::string> testDeviceIds;

    /// Ads are on; once false it stays false for the rest of the run.
    bool isEnabled = true;

    /// The one AdController of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<AdController>& Instance(const eng::Engine& engine) { return engine.one<AdController>(); }

    /// Reports a scene change; every second one shows the interstitial if it is loaded (the rule
    /// and the hook that counts: game/ads/interstitial_pacing.cpp).
    void SceneLoading();
    /// Makes every scene change asked for on `engine` report itself to the engine's controller,
    /// right after it is asked for (once per engine).
    static void countSceneChanges(eng::Engine& engine);
    /// Shows the interstitial at once (time <= 0) or after `time` seconds, if it is loaded then.
    void Show(float time);
    /// Initialises the ads (need, first call), or turns them off (any other call).
    void Init(bool need);
    /// Turns ads off and hides the banner.
    void RemoveAds();
    /// Whether an interstitial could be shown now; true whenever ads are off.
    bool IsLoaded();
    /// The interstitial's closed event: loads it again while ads are on. Reads neither argument.
    void HandleAdClosed(const void* sender, const plat::ads::AdEventArgs& args);

    /// Scene changes reported so far (traces, tests).
    int loadings() const { return loadingsCount; }
    /// The banner's height on screen in pixels; 0 while none shows.
    int bannerHeightPx() const { return bannerView ? bannerView->heightInPixels() : 0; }

protected:
    void onStart() override;

private:
    void RequestBanner();
    void RequestInterstitial();
    eng::Routine WaitAndShowAd(float waitTime);
    plat::ads::AdRequest buildRequest() const;
    void showIfLoaded();

    std::shared_ptr<plat::ads::InterstitialAd> interstitial;
    std::shared_ptr<plat::ads::BannerView> bannerView;
    std::optional<plat::ads::AdRequest> requestInterstitial;
    bool inited = false;
    int loadingsCount = 0;
};
