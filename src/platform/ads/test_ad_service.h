// The desktop's test ad service: it behaves like an ad network's SDK in test mode, serving our own
// house creatives, so every advertising path of the game runs without a network.
//
// Implemented features:
//  [x] Rewarded videos: initialise once, ready check per placement (nullopt: the default one),
//      show with one result callback: failed, skipped (Skip before the end) or finished (Close
//      after it). A new video loads after every show; a load without fill tries again later.
//  [x] Interstitials: create, load, is-loaded, show, closed event (fired by Close, which appears
//      after the close delay); one show per load, no retry after a failed load (the caller's rule).
//  [x] A banner along the bottom, full width, its height picked from the screen (50 dp on a
//      phone-sized window, 32 dp on a short one), shown once loaded, hidden for good by hide().
//  [x] Fill rate, load latency, playback-failure rate and offline, from data/config.json, the
//      --ads option and the scenario step; latency counts game-clock seconds, and the fill and
//      failure draws come from a generator of the service's own, so headless runs repeat exactly.
//  [x] Results and events are delivered once, on the main thread, at the service's frame start,
//      never from inside the call that asked.
//  [x] While a full-screen ad is up the game beneath keeps running but takes no input: the
//      overlay takes every pointer, and keys and the accelerometer are held from the game.
//      The back key closes an ad once Close is shown, and is ignored before.
// Limitations:
//  [ ] No network, no real creatives, no click-through: the banner and the cards only show.
//  [ ] One video pool serves every placement; placement ids only have to be known.
//  [ ] A scenario's tap by name reaches a button under the overlay (the UI toolkit's rule for
//      named taps); a tap at a point does not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "platform/ads/banner_interstitial.h"
#include "platform/ads/rewarded_video.h"

namespace plat::ads {

class TestAdViews;

/// How the test service behaves.
struct TestAdSettings {
    double fill = 1.0;                    ///< chance that a load gets an ad, 0..1
    double latency = 1.0;                 ///< game-clock seconds a load takes
    double fail = 0.0;                    ///< chance that a rewarded playback fails, 0..1
    bool offline = false;                 ///< no load ever gets an ad
    double videoSeconds = 5.0;            ///< a rewarded video's length (its countdown)
    double interstitialCloseAfter = 2.0;  ///< seconds before an interstitial can be closed
    double retrySeconds = 10.0;           ///< a rewarded load without fill tries again after this
    int bannerHeightDp = 0;               ///< 0: picked from the screen
    std::vector<std::string> placements{"rewardedVideo"};  ///< the first is the default
    std::vector<std::string> creatives;   ///< sprite names of the house creatives
    uint32_t seed = 1;                    ///< of the fill and failure draws
};

/// Applies the keys of a JSON object to the settings: fill, latency, fail, offline, video,
/// closeAfter, retry, bannerHeightDp, placements, creatives, seed. On a bad key or value returns
/// false with a reason naming it, and leaves the settings as they were.
bool applyTestAdSettings(const nlohmann::json& patch, TestAdSettings& settings, std::string& error);

/// Parses "fill=1,latency=1,fail=0,offline=0" (the same keys, numbers only) onto the settings.
bool parseTestAdOption(std::string_view text, TestAdSettings& settings, std::string& error);

class TestAdService : public eng::EngineSystem, public RewardedVideoService, public BannerInterstitialSdk {
public:
    using Interfaces = eng::Provides<RewardedVideoService, BannerInterstitialSdk>;
    /// texts: what the views show under each of their keys (see TestAdViews::TextSource).
    TestAdService(eng::Engine& engine, TestAdSettings settings, std::function<std::string(std::string_view)> texts = {});
    ~TestAdService() override;
    TestAdService(const TestAdService&) = delete;
    TestAdService& operator=(const TestAdService&) = delete;

    // --- rewarded videos
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const PlacementId& placementId) override;
    void show(const PlacementId& placementId, ShowOptions options) override;

    // --- banner and interstitial
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    /// Completes loads that are due, delivers results and events, runs the overlay and the banner.
    void onFrameBegin(eng::Engine& engine) override;

    const TestAdSettings& settings() const { return settings_; }
    /// Changes the behaviour from now on (loads under way finish under the new fill).
    void setSettings(TestAdSettings s);

    // --- the overlay's controls (its Skip and Close buttons, the back key)
    void skipPressed();
    void closePressed();

    /// What the trace shows.
    struct Status {
        bool bannerShown = false;
        int bannerHeightPx = 0;
        bool interstitialLoaded = false;
        bool interstitialShowing = false;
        int interstitialLoads = 0;
        int interstitialShows = 0;
        bool rewardedReady = false;
        bool rewardedShowing = false;
        int rewardedShows = 0;
        std::vector<std::string> lastRequestTestDevices;
    };
    Status status() const;

    /// The banner's height in pixels on a screen of this size, for a height in dp (0: picked).
    static int bannerHeightPx(int screenW, int screenH, int heightDp);

    class Banner;
    class Interstitial;

private:
    friend class Banner;
    friend class Interstitial;

    struct Load {
        enum class State { Idle, Loading, Loaded, Failed } state = State::Idle;
        double until = 0.0;  // Loading: when it completes; Failed: when a retry starts (rewarded)
    };
    enum class Showing { None, Rewarded, Interstitial };

    double now() const;
    bool drawFill();
    void startLoad(Load& load);
    void completeDueLoads();
    void ensureViews();
    void present(Showing kind);
    void finishPresentation(ShowResult result);
    void deliver(std::function<void()> fn) { due_.push_back(std::move(fn)); }

    eng::Engine& engine_;
    TestAdSettings settings_;
    eng::Random random_;
    std::unique_ptr<TestAdViews> views_;
    std::function<std::string(std::string_view)> texts_;

    bool initialized_ = false;
    Load video_;
    std::vector<Banner*> banners_;
    std::vector<Interstitial*> interstitials_;

    Showing showing_ = Showing::None;
    double shownAt_ = 0.0;
    bool closable_ = false;
    ShowOptions pendingShow_;
    Interstitial* shownInterstitial_ = nullptr;

    std::vector<std::function<void()>> due_;
    int interstitialLoads_ = 0;
    int interstitialShows_ = 0;
    int rewardedShows_ = 0;
    std::vector<std::string> lastRequestDevices_;
};

}  // namespace plat::ads
