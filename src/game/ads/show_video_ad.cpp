/*
 * Gets a rewarded video shown and turns its result into coins, an unlock or a notice. Both public
 * calls go through request(), which gives the service a callback bound to one of two handlers;
 * each handler passes the result to onResult with its own reward method. The index and callback of
 * an unlock wait in members until the result arrives, so they describe the latest unlock request.
 */
#include "game/ads/show_video_ad.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/ads/native_featues.h"
#include "game/audio/sound_controller.h"
#include "game/localisation/localization.h"
#include "game/wallet/wallet.h"

using plat::ads::ShowResult;

void ShowVideoAd::onCreated() {
    inst(engine()) = this;
    engine().dontDestroyOnLoad(&object());
    if (plat::ads::RewardedVideoService* service = plat::ads::rewardedVideoService(engine()))
        service->initialize(VideoKeyAndroid, VideoTestMode);
}

void ShowVideoAd::ShowAd() { request(&ShowVideoAd::AdCallbackhandler); }

void ShowVideoAd::ShowAdUnlock(int index, std::function<void(int)> unlock) {
    // Written before the ready check: the result handler reads it, whatever happened in between.
    indexElement = index;
    unlockEarned = std::move(unlock);
    request(&ShowVideoAd::AdCallbackhandlerIndex);
}

void ShowVideoAd::request(void (ShowVideoAd::*handler)(ShowResult)) {
    // Done before isReady and show, so both are asked about the same placement.
    if (ZoneID && ZoneID->empty()) ZoneID.reset();
    plat::ads::ShowOptions options;
    // The result may outlive this component (the run ends during a video): it then reaches nothing.
    options.resultCallback = [self = eng::Ref<ShowVideoAd>(this), handler](ShowResult r) {
        if (ShowVideoAd* s = self.get()) (s->*handler)(r);
    };
    plat::ads::RewardedVideoService* service = plat::ads::rewardedVideoService(engine());
    // A missing service and a video that is not ready both fall through to the notice, and the
    // result callback is then dropped unused.
    if (service && service->isReady(ZoneID)) {
        service->show(ZoneID, std::move(options));
        return;
    }
    failureNotice();
}

void ShowVideoAd::AdCallbackhandler(ShowResult result) { onResult(result, &ShowVideoAd::ADSSetParams); }

void ShowVideoAd::AdCallbackhandlerIndex(ShowResult result) { onResult(result, &ShowVideoAd::UnlockObjeckts); }

void ShowVideoAd::onResult(ShowResult result, void (ShowVideoAd::*reward)()) {
    switch (result) {
        case ShowResult::Failed: failureNotice(); break;
        case ShowResult::Skipped: engine().recorder().log("Ad skipped. Son, I am dissapointed in you"); break;
        // Only a video watched to the end reaches the reward; a result without a case of its own
        // pays nothing and says nothing.
        case ShowResult::Finished: (this->*reward)(); break;
        default: break;
    }
}

void ShowVideoAd::ADSSetParams() {
    Wallet& wallet = Wallet::of(engine());
    // The reward is looked up when the video ends, not when it was asked for.
    wallet.earn(wallet.prices().videoReward);
    if (SoundController* sc = SoundController::Instance(engine()).get()) sc->Play("coins", false);
}

void ShowVideoAd::UnlockObjeckts() {
    // Calling an empty std::function would throw, hence the test.
    if (unlockEarned) unlockEarned(indexElement);
}

void ShowVideoAd::failureNotice() {
    if (NativeFeatues* n = NativeFeatues::inst(engine()).get()) n->ShowLongToast(Localization::inst->GetString("ErrAds"));
}
