// The advertising controllers on the desktop's test ad service and native bridge: the rules a
// scenario cannot reach (a delayed show, the empty placement, the empty toast, a second bridge)
// and the delivery contract of the service.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_fixture.h"
#include "game/ads/ad_controller.h"
#include "game/ads/native_featues.h"
#include "game/ads/show_video_ad.h"
#include "platform/ads/test_ad_service.h"
#include "platform/native/desktop_native.h"
#include "platform/os/os.h"

namespace {

using plat::ads::TestAdService;
using plat::ads::TestAdSettings;
using plat::native::DesktopNativeFeatures;
using plat::native::kDesktopFeatureClassName;

// Runs the ad components against a test service with one second of latency. Each test builds the
// objects it needs through the helpers, lets whole frames of 1/60 s pass with step, then reads the
// outcome from the service's status, the bridge's recorded calls or the toast on screen.
class AdsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
        plat::setSystemLanguageOverride(std::string("English"));
        uitest::UiTest::SetUp();
        store = &engine.settings();
        TestAdSettings s;
        // One second is 60 frames, so the step(70) calls in the tests outlast a load with ten
        // frames to spare.
        s.latency = 1.0;
        service = &engine.addSystem<TestAdService>(engine, s);
        bridge = &plat::native::addDesktopNativeBridge(engine);
    }

    // The component reaches its native class before this returns, without a step: ToastBridgeCalls
    // finds SetContext already called. The class name therefore has to be set while the build
    // scope is still open.
    NativeFeatues* addBridge(const std::string& className = kDesktopFeatureClassName) {
        eng::Engine::BuildScope scope(engine);
        auto* n = engine.createObject("NativeFeatues")->addComponent<NativeFeatues>();
        n->nativeClassName = className;
        return n;
    }
    ShowVideoAd* addVideo() { return engine.createObject("ShowVideoAd")->addComponent<ShowVideoAd>(); }
    AdController* addController() {
        auto* c = engine.createObject("AdController")->addComponent<AdController>();
        c->testDeviceIds = {"4FC133D1C94501A072D139334BB1556F", "9c4cd7f488fa017159c35ad47a2c818b"};
        return c;
    }
    // Changes one field in a copy of the current settings, so the latency chosen in SetUp stays.
    void setFill(double fill) {
        TestAdSettings s = service->settings();
        s.fill = fill;
        service->setSettings(s);
    }
    std::optional<std::string> toast() const { return bridge->implementation<DesktopNativeFeatures>()->toastOnScreen(); }

    eng::SettingsStore* store = nullptr;  // the engine's
    TestAdService* service = nullptr;
    plat::native::NativeBridge* bridge = nullptr;
};

TEST_F(AdsTest, DelayedShowGoesAheadThoughAdsWereTurnedOffDuringTheWait) {
    AdController* ads = addController();
    step(70);  // started, banner and interstitial loaded after a second
    ASSERT_EQ(AdController::Instance(engine).get(), ads);
    ASSERT_TRUE(service->status().interstitialLoaded);
    EXPECT_EQ(service->status().lastRequestTestDevices,
              (std::vector<std::string>{"SIMULATOR", "4FC133D1C94501A072D139334BB1556F", "9c4cd7f488fa017159c35ad47a2c818b"}));

    // The wait counts from here: 60 frames and then 80 make 140/60 = 2.33 s, still short of 2.5 s;
    // 12 more make 152/60 = 2.53 s.
    ads->Show(2.5f);
    step(60);
    ads->RemoveAds();
    EXPECT_TRUE(ads->IsLoaded()) << "ads off: always loaded";
    EXPECT_FALSE(service->status().bannerShown);
    step(80);  // 2.33 s
    EXPECT_EQ(service->status().interstitialShows, 0);
    step(12);  // past 2.5 s
    EXPECT_EQ(service->status().interstitialShows, 1) << "the wait ends in a show, ads off or not";

    // Off: changes still count and never show, and closing loads nothing more.
    service->closePressed();
    // 150 frames are 2.5 s, well over the one-second latency, so a load begun on closing would
    // have shown up in interstitialLoads by now. The single load counted is the one from the
    // start.
    step(150);
    service->closePressed();
    step(2);
    EXPECT_EQ(service->status().interstitialLoads, 1);
    for (int i = 0; i < 4; ++i) ads->SceneLoading();
    EXPECT_EQ(ads->loadings(), 4);
    EXPECT_EQ(service->status().interstitialShows, 1);
}

TEST_F(AdsTest, EmptyPlacementBecomesNoneAndTheDefaultPlacementPlays) {
    addBridge();
    ShowVideoAd* video = addVideo();
    video->ZoneID = std::string();
    step(70);
    video->ShowAd();
    EXPECT_FALSE(video->ZoneID.has_value()) << "\"\" is replaced by none, for good";
    EXPECT_TRUE(service->status().rewardedShowing) << "none asks for the default placement, which is ready";

    // An unknown placement is never ready: the notice, at once.
    service->skipPressed();
    // Time enough for another one-second load, so the notice below is owed to the unknown
    // placement and not to a video still on its way.
    step(70);
    video->ZoneID = std::string("somewhereElse");
    video->ShowAd();
    EXPECT_EQ(toast(), "Failed to load the video. Check internet connection");
}

TEST_F(AdsTest, UnlockIndexIsKeptWhenNoVideoCanPlayAndResultsNeverArriveInsideTheCall) {
    addBridge();
    ShowVideoAd* video = addVideo();
    // With a fill of 0 no request yields a video, so the call below has to take its not-ready
    // path: the index is stored, the toast appears and the callback stays uncalled.
    setFill(0.0);
    step(70);
    video->ShowAdUnlock(5, [](int) { ADD_FAILURE() << "no video was watched"; });
    EXPECT_EQ(video->pendingUnlockIndex(), 5) << "written before the ready check";
    EXPECT_TRUE(toast().has_value());

    // A playback failure comes back through the callback, at the service's next frame start.
    step(300);  // the toast is over
    // Loads now succeed and playback fails, which separates this case from the one above: the
    // video is ready, and the failure comes only after the show has been asked for.
    TestAdSettings s = service->settings();
    s.fill = 1.0;
    s.fail = 1.0;
    service->setSettings(s);
    // 700 frames are about 11.7 s.
    step(700);  // the retry after no fill, then the load
    ASSERT_TRUE(service->status().rewardedReady);
    video->ShowAd();
    EXPECT_FALSE(toast().has_value()) << "no result inside the show call";
    step();
    EXPECT_EQ(toast(), "Failed to load the video. Check internet connection");
}

TEST_F(AdsTest, ToastBridgeCalls) {
    NativeFeatues* first = addBridge();
    ASSERT_EQ(NativeFeatues::inst(engine).get(), first);
    // Draining also empties the record, so each later check sees just the calls made since the one
    // before it.
    std::vector<plat::native::NativeCall> calls = bridge->drainCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "SetContext");
    EXPECT_TRUE(std::holds_alternative<plat::native::NativeObject>(calls[0].args.at(0)));

    first->ShowLongToast("");
    calls = bridge->drainCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "ShowToast");
    EXPECT_EQ(calls[0].args, (plat::native::NativeArgs{std::string(), true}));
}

// A class name the bridge does not know leaves the component without a native side. Even the
// SetContext call of a working bridge is absent from the record.
TEST_F(AdsTest, WithoutTheNativeClassEveryCallDoesNothing) {
    NativeFeatues* n = addBridge("org.example.NotPackaged");
    EXPECT_FALSE(n->hasNativeClass());
    n->ShowLongToast("Failed");
    n->ShowAlertDialog();
    n->Share();
    n->SendNotification();
    step();
    EXPECT_TRUE(bridge->drainCalls().empty());
    EXPECT_FALSE(toast().has_value());
}

TEST(TestAdSettingsOption, ParsesTheOptionAndRefusesWhatItCannotUse) {
    struct Case {
        const char* option;
        bool ok;
    };
    // The refused options cover numbers outside 0 to 1 (fill=2, fail=-0.1), text that is no
    // number, a fraction where offline takes 0 or 1, unknown keys, and a key without a value.
    const Case cases[] = {
        {"fill=1,latency=1,fail=0,offline=0", true},
        {"fill=0.25", true},
        {"", true},
        {"fill=2", false},
        {"fail=-0.1", false},
        {"latency=abc", false},
        {"offline=0.5", false},
        {"video=0", false},
        {"colour=1", false},
        {"fill", false},
        {"fill=", false},
    };
    for (const Case& c : cases) {
        // Fresh settings for every case, so that a value written before the refusal, such as the 2
        // of fill=2, would show against the default fill of 1.
        TestAdSettings s;
        std::string error;
        EXPECT_EQ(plat::ads::parseTestAdOption(c.option, s, error), c.ok) << c.option << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.option;
            EXPECT_DOUBLE_EQ(s.fill, 1.0) << "a refused option changes nothing: " << c.option;
        }
    }
    TestAdSettings s;
    std::string error;
    ASSERT_TRUE(plat::ads::parseTestAdOption("fill=0.5,latency=2.5,offline=1", s, error)) << error;
    EXPECT_DOUBLE_EQ(s.fill, 0.5);
    EXPECT_DOUBLE_EQ(s.latency, 2.5);
    EXPECT_TRUE(s.offline);
}

}  // namespace
