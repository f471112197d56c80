/*
 * Requests both ads once at start, then keeps the interstitial ready by loading it again each time
 * it closes. isEnabled gates new requests, reloads and calls to Show, and nothing here sets it
 * back to true. Without an SDK the ad pointers stay empty, which the code that uses them checks
 * for.
 */
#include "game/ads/ad_controller.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

using namespace plat::ads;

void AdController::onStart() {
    Instance(engine()) = this;
    engine().dontDestroyOnLoad(&object());
    Init(true);
}

void AdController::Init(bool need) {
    if (need && !inited) {
        inited = true;
        RequestBanner();
        RequestInterstitial();
        return;
    }
    // Reached by Init(false), but also by a second Init(true): onStart already uses up the one
    // call that starts ads, so any later call turns them off.
    isEnabled = false;
    if (bannerView) bannerView->hide();
}

AdRequest AdController::buildRequest() const {
    AdRequest::Builder b;
    b.addTestDevice(kSimulatorTestDevice);
    for (const std::string& id : testDeviceIds) b.addTestDevice(id);
    return b.build();
}

void AdController::RequestBanner() {
    if (!isEnabled) return;
    BannerInterstitialSdk* sdk = bannerInterstitialSdk(engine());
    if (!sdk) return;
    bannerView = sdk->createBanner(bannerIdAndroid, AdSize::smartBanner(), AdPosition::Bottom);
    if (bannerView) bannerView->loadAd(buildRequest());
}

void AdController::RequestInterstitial() {
    if (!isEnabled) return;
    BannerInterstitialSdk* sdk = bannerInterstitialSdk(engine());
    if (!sdk) return;
    interstitial = sdk->createInterstitial(interIdAndroid);
    if (!interstitial) return;
    // Kept in a member because HandleAdClosed loads the same interstitial again with this request.
    requestInterstitial = buildRequest();
    interstitial->loadAd(*requestInterstitial);
    // The SDK may keep the handler past this component: it then reaches nothing.
    interstitial->onAdClosed([self = eng::Ref<AdController>(this)](const void* sender, const AdEventArgs& args) {
        if (AdController* c = self.get()) c->HandleAdClosed(sender, args);
    });
}

void AdController::HandleAdClosed(const void*, const AdEventArgs&) {
    if (isEnabled && interstitial && requestInterstitial) interstitial->loadAd(*requestInterstitial);
}

void AdController::Show(float time) {
    if (!isEnabled) return;
    // A wait needs a routine; zero or a negative time shows the ad within this call, as
    // SceneLoading does with Show(0).
    if (time > 0.f) {
        startRoutine(WaitAndShowAd(time));
        return;
    }
    showIfLoaded();
}

void AdController::showIfLoaded() {
    // An ad that is not loaded yet is skipped, not queued: nothing shows it later unless Show is
    // called again.
    if (interstitial && interstitial->isLoaded()) interstitial->show();
}

eng::Routine AdController::WaitAndShowAd(float waitTime) {
    co_await eng::seconds(waitTime);
    // Ads turned off during the wait do not stop a show that was already asked for.
    showIfLoaded();
}

void AdController::RemoveAds() {
    isEnabled = false;
    if (bannerView) bannerView->hide();
}

bool AdController::IsLoaded() {
    if (!isEnabled) return true;
    return interstitial && interstitial->isLoaded();
}
