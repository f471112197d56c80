// The banner-and-interstitial advertising SDK as the game sees it: a banner view along an edge,
// one interstitial at a time with a closed event, and ad requests that carry test devices. The
// desktop form is the test ad service (test_ad_service.h); a phone build puts the network's SDK
// behind the same calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace plat::ads {

/// The SDK's marker for "any simulator or emulator" among the test devices of a request.
inline constexpr const char* kSimulatorTestDevice = "SIMULATOR";

/// What an ad is loaded with. Built once, reused for every reload.
class AdRequest {
public:
    class Builder {
    public:
        /// Adds one test device (the simulator marker or a device's hashed id); order is kept.
        Builder& addTestDevice(std::string id);
        AdRequest build() const;

    private:
        std::vector<std::string> devices_;
    };

    const std::vector<std::string>& testDevices() const { return testDevices_; }

private:
    std::vector<std::string> testDevices_;
};

/// A banner's size: the full screen width and a height that the SDK picks for the device.
struct AdSize {
    bool fullWidth = true;
    /// 0: the SDK picks the height.
    int heightDp = 0;
    static AdSize smartBanner() { return {}; }
};

enum class AdPosition { Bottom, Top };

/// The arguments of an ad event; the closed event carries nothing.
struct AdEventArgs {};

/// A closed-event handler: the event's sender and its arguments.
using AdEventHandler = std::function<void(const void* sender, const AdEventArgs& args)>;

class BannerView {
public:
    virtual ~BannerView() = default;
    /// Starts loading; the banner shows by itself once loaded. The result is not reported.
    virtual void loadAd(const AdRequest& request) = 0;
    /// Takes the banner off the screen for good.
    virtual void hide() = 0;
    /// How tall it stands on the screen, in pixels; 0 while it is not showing.
    virtual int heightInPixels() const { return 0; }
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    /// Starts loading; the result is not reported.
    virtual void loadAd(const AdRequest& request) = 0;
    /// True when an ad is ready to show.
    virtual bool isLoaded() const = 0;
    /// Shows the loaded ad full screen over the game (nothing when none is loaded).
    virtual void show() = 0;
    /// Subscribes a handler to the closed event: it runs each time the player closes a shown ad.
    virtual void onAdClosed(AdEventHandler handler) = 0;
};

class BannerInterstitialSdk {
public:
    virtual ~BannerInterstitialSdk() = default;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
};

/// The SDK that serves this engine, or nullptr when it runs without one.
BannerInterstitialSdk* bannerInterstitialSdk(const eng::Engine& engine);

}  // namespace plat::ads
