// Rewarded videos: a video watched to the end pays coins or unlocks a drink.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "platform/ads/rewarded_video.h"

/// Wraps the rewarded-video service, which it initialises once. It survives scene loads; the
/// scenes make one per engine.
class ShowVideoAd : public eng::Component {
public:
    /// The service's placement id; an empty string is replaced by none on first use.
    std::optional<std::string> ZoneID = std::string("rewardedVideo");
    /// The service's game id on Android; set with the scene.
    std::string VideoKeyAndroid;
    /// The game id of an iOS build; never read here.
    std::string VideoKeyiOS;
    /// Whether the service is initialised in test mode; set with the scene.
    bool VideoTestMode = false;

    /// The one ShowVideoAd of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<ShowVideoAd>& inst(const eng::Engine& engine) { return engine.one<ShowVideoAd>(); }

    /// Asks for a video for coins: one watched to the end adds popMoneyCoins to the balance.
    void ShowAd();
    /// Asks for a video that unlocks drink `index`: one watched to the end calls `unlock(index)`.
    void ShowAdUnlock(int index, std::function<void(int)> unlock);

    /// The drink the pending unlock video is for (traces, tests).
    int pendingUnlockIndex() const { return indexElement; }

protected:
    void onCreated() override;

private:
    void request(void (ShowVideoAd::*handler)(plat::ads::ShowResult));
    void AdCallbackhandler(plat::ads::ShowResult result);
    void AdCallbackhandlerIndex(plat::ads::ShowResult result);
    /// Failed: the notice; skipped: the log line; finished: the reward.
    void onResult(plat::ads::ShowResult result, void (ShowVideoAd::*reward)());
    void ADSSetParams();
    void UnlockObjeckts();
    void failureNotice();

    int indexElement = 0;
    std::function<void(int)> unlockEarned;  // what the pending unlock video does when watched
};
