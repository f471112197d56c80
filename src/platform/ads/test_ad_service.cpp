/*
 * Simulates an ad network on the game clock, from reading its settings to telling the game how an
 * ad ended. A load is only a state and a due time; onFrameBegin completes it with a fill draw. A
 * rewarded video and an interstitial share one overlay and one `showing_` state, so a second ad is
 * refused while one is up. Results and closed events go through the `due_` queue, which
 * onFrameBegin empties last. Banner and interstitial handles belong to the caller; the service
 * keeps plain pointers, which the handles remove when they are destroyed.
 */
#include "platform/ads/test_ad_service.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "platform/ads/test_ad_views.h"

namespace plat::ads {

const char* showResultName(ShowResult r) {
    switch (r) {
        case ShowResult::Failed: return "failed";
        case ShowResult::Skipped: return "skipped";
        case ShowResult::Finished: return "finished";
    }
    // Reached only by a value outside the enumeration, such as one cast from another integer.
    return "unknown";
}

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string id) {
    devices_.push_back(std::move(id));
    return *this;
}

// The request gets a copy of the list, so the builder can go on adding devices without changing
// requests already built.
AdRequest AdRequest::Builder::build() const {
    AdRequest r;
    r.testDevices_ = devices_;
    return r;
}

RewardedVideoService* rewardedVideoService(const eng::Engine& engine) { return engine.system<RewardedVideoService>(); }

BannerInterstitialSdk* bannerInterstitialSdk(const eng::Engine& engine) { return engine.system<BannerInterstitialSdk>(); }

// ------------------------------------------------------------------------------------ settings

namespace {

// The range test is written as a negated "inside", so a NaN, which fails every comparison, is
// refused as well. `out` is written only on success.
bool readChance(const nlohmann::json& v, const char* key, double& out, std::string& error) {
    if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1.0)) {
        error = std::string("ads: \"") + key + "\" needs a number from 0 to 1";
        return false;
    }
    out = v.get<double>();
    return true;
}

// `positive` refuses 0 for durations that must take time (video, retry); latency and closeAfter
// may be 0. With it, 0 fails and 0.5 passes; 3600 is the top for both.
bool readSeconds(const nlohmann::json& v, const char* key, double& out, bool positive, std::string& error) {
    const bool ok = v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() <= 3600.0 &&
                    (positive ? v.get<double>() > 0.0 : v.get<double>() >= 0.0);
    if (!ok) {
        error = std::string("ads: \"") + key + "\" needs seconds from 0 to 3600" + (positive ? ", more than 0" : "");
        return false;
    }
    out = v.get<double>();
    return true;
}

// One empty or non-string entry refuses the whole list. An empty list passes here, so a caller
// that needs a name has to check for it.
bool readNames(const nlohmann::json& v, const char* key, std::vector<std::string>& out, std::string& error) {
    if (!v.is_array() || !std::all_of(v.begin(), v.end(), [](const nlohmann::json& s) { return s.is_string() && !s.get<std::string>().empty(); })) {
        error = std::string("ads: \"") + key + "\" needs a list of names";
        return false;
    }
    out = v.get<std::vector<std::string>>();
    return true;
}

}  // namespace

// Works on a copy that replaces `settings` only after the last key has passed, so one bad key
// discards the good ones too. The JSON object iterates in key order, not in written order:
// {"video":0,"fail":2} reports "fail".
bool applyTestAdSettings(const nlohmann::json& patch, TestAdSettings& settings, std::string& error) {
    if (!patch.is_object()) {
        error = "ads: the settings must be a JSON object";
        return false;
    }
    TestAdSettings s = settings;
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        const std::string& k = it.key();
        const nlohmann::json& v = it.value();
        bool ok = true;
        if (k == "fill") {
            ok = readChance(v, "fill", s.fill, error);
        } else if (k == "fail") {
            ok = readChance(v, "fail", s.fail, error);
        } else if (k == "latency") {
            ok = readSeconds(v, "latency", s.latency, false, error);
        } else if (k == "video") {
            ok = readSeconds(v, "video", s.videoSeconds, true, error);
        } else if (k == "closeAfter") {
            ok = readSeconds(v, "closeAfter", s.interstitialCloseAfter, false, error);
        } else if (k == "retry") {
            ok = readSeconds(v, "retry", s.retrySeconds, true, error);
        } else if (k == "offline") {
            if (v.is_boolean()) {
                // Accepts a JSON boolean for the config form and the integers 0 and 1 for the
                // option form, which can only carry numbers. A fractional type is refused, even
                // 1.0.
                s.offline = v.get<bool>();
            } else if (v.is_number_integer() && (v.get<int64_t>() == 0 || v.get<int64_t>() == 1)) {
                s.offline = v.get<int64_t>() == 1;
            } else {
                error = "ads: \"offline\" needs 0, 1, true or false";
                ok = false;
            }
        } else if (k == "bannerHeightDp") {
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 400) {
                error = "ads: \"bannerHeightDp\" needs a whole number from 0 (picked) to 400";
                ok = false;
            } else {
                s.bannerHeightDp = v.get<int>();
            }
        } else if (k == "seed") {
            // The parser stores non-negative literals as unsigned, and parseTestAdOption passes a
            // uint64_t, so both get through. A JSON value built in code from a signed int is
            // refused even when it is positive.
            if (!v.is_number_unsigned() || v.get<uint64_t>() > 0xffffffffull) {
                error = "ads: \"seed\" needs a whole number from 0 to 4294967295";
                ok = false;
            } else {
                s.seed = v.get<uint32_t>();
            }
        } else if (k == "placements") {
            // The comma expression sets the error text and yields false, so an empty list fails
            // with its own message. A list that readNames refused keeps the message from there.
            ok = readNames(v, "placements", s.placements, error) && (!s.placements.empty() || (error = "ads: \"placements\" needs at least one name", false));
        } else if (k == "creatives") {
            ok = readNames(v, "creatives", s.creatives, error);
        } else {
            error = "ads: unknown setting \"" + k + "\"";
            ok = false;
        }
        if (!ok) return false;
    }
    settings = std::move(s);
    return true;
}

// Turns the text into a JSON patch and leaves ranges and unknown keys to applyTestAdSettings, so
// nothing is applied unless everything is valid. "fill=0.5,fail=0.1" becomes
// {"fail":0.1,"fill":0.5}. A repeated key keeps its last value, one trailing comma is accepted,
// and an empty item elsewhere is an error.
bool parseTestAdOption(std::string_view text, TestAdSettings& settings, std::string& error) {
    nlohmann::json patch = nlohmann::json::object();
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        const size_t eq = item.find('=');
        double value = 0.0;
        if (eq == std::string_view::npos || eq == 0 || eq + 1 == item.size()) {
            error = "ads: \"" + std::string(item) + "\" is not KEY=NUMBER";
            return false;
        }
        const std::string key(item.substr(0, eq));
        const auto read = std::from_chars(item.data() + eq + 1, item.data() + item.size(), value);
        // The number must reach the end of the item: "1x" stops at the x and is refused, as are a
        // leading blank or plus sign.
        if (read.ptr != item.data() + item.size() || read.ec != std::errc() || !std::isfinite(value)) {
            error = "ads: \"" + key + "\" needs a finite number, not \"" + std::string(item.substr(eq + 1)) + "\"";
            return false;
        }
        if (key == "offline" || key == "bannerHeightDp" || key == "seed") {
            // Whole numbers exactly: 4294967297 is not 1, and nothing past 2^64 is converted at all.
            uint64_t whole = 0;
            // Reads the digits a second time as an integer, which also stops at a sign, point or
            // exponent: "seed=1.0", "seed=1e3" and "seed=-1" fail here. The range of each key is
            // checked later.
            const auto exact = std::from_chars(item.data() + eq + 1, item.data() + item.size(), whole);
            if (exact.ptr != item.data() + item.size() || exact.ec != std::errc()) {
                error = "ads: \"" + key + "\" needs a whole number from 0 to 4294967295, not \"" +
                        std::string(item.substr(eq + 1)) + "\"";
                return false;
            }
            patch[key] = whole;
        } else {
            patch[key] = value;
        }
    }
    return applyTestAdSettings(patch, settings, error);
}

// ------------------------------------------------------------------------------------ handles

class TestAdService::Banner : public BannerView {
public:
    explicit Banner(TestAdService* s) : service(s) {}
    ~Banner() override {
        if (service) std::erase(service->banners_, this);
    }
    // Loading again restarts the latency and takes a loaded banner off the screen until the new
    // load completes. After hide() the call does nothing.
    void loadAd(const AdRequest& request) override {
        if (!service || hidden) return;
        service->lastRequestDevices_ = request.testDevices();
        service->startLoad(load);
    }
    // Leaves the load state alone, so whoever asks whether a banner is up must test `hidden` as
    // well as Loaded. Nothing sets it back.
    void hide() override { hidden = true; }
    int heightInPixels() const override {
        if (!service || hidden || load.state != Load::State::Loaded) return 0;
        const eng::Vec2 screen = eng::Canvas::screenSize(service->engine_);
        return bannerHeightPx(static_cast<int>(screen.x), static_cast<int>(screen.y), service->settings_.bannerHeightDp);
    }

    // Null once the service has been destroyed; each method that reaches the service checks it
    // first.
    TestAdService* service;
    Load load;
    bool hidden = false;
};

class TestAdService::Interstitial : public InterstitialAd {
public:
    explicit Interstitial(TestAdService* s) : service(s) {}
    ~Interstitial() override {
        if (!service) return;
        std::erase(service->interstitials_, this);
        // If the ad on screen loses its handle, the overlay stays until it is closed, and
        // finishPresentation then finds no one to tell.
        if (service->shownInterstitial_ == this) service->shownInterstitial_ = nullptr;
    }
    void loadAd(const AdRequest& request) override {
        if (!service) return;
        service->lastRequestDevices_ = request.testDevices();
        ++service->interstitialLoads_;
        service->startLoad(load);
    }
    bool isLoaded() const override { return service && load.state == Load::State::Loaded; }
    void show() override {
        if (!service) return;
        // A refused show leaves the load untouched, so an ad that was loaded can still be shown
        // later.
        if (!isLoaded() || service->showing_ != Showing::None) {
            eng::logLine("ads: an interstitial was asked to show while none is loaded or another ad is up");
            return;
        }
        load.state = Load::State::Idle;  // one show per load
        service->shownInterstitial_ = this;
        service->present(Showing::Interstitial);
    }
    void onAdClosed(AdEventHandler handler) override {
        if (handler) closed.push_back(std::move(handler));
    }

    TestAdService* service;
    Load load;
    std::vector<AdEventHandler> closed;
};

// ------------------------------------------------------------------------------------ service

TestAdService::TestAdService(eng::Engine& engine, TestAdSettings settings,
                             std::function<std::string(std::string_view)> texts)
    : engine_(engine), settings_(std::move(settings)), random_(settings_.seed), texts_(std::move(texts)) {}

TestAdService::~TestAdService() {
    // Handles the game still holds go quiet instead of reaching a dead service.
    for (Banner* b : banners_) b->service = nullptr;
    for (Interstitial* i : interstitials_) i->service = nullptr;
}

// The generator restarts only when the seed changes; otherwise the sequence of draws continues.
// Loads under way keep the due time they got from the old latency, while the overlay reads its
// durations every frame and follows the new ones at once.
void TestAdService::setSettings(TestAdSettings s) {
    const bool reseed = s.seed != settings_.seed;
    settings_ = std::move(s);
    if (reseed) random_.seed(settings_.seed);
}

double TestAdService::now() const { return engine_.time().time; }

// A certain outcome takes no number from the generator. The playback-failure draw and the choice
// of a creative use the same generator, so an extra draw here would shift their results in a
// repeated run.
bool TestAdService::drawFill() {
    if (settings_.offline || settings_.fill <= 0.0) return false;
    if (settings_.fill >= 1.0) return true;
    return random_.value() < settings_.fill;
}

// Only sets the state and due time. Even with latency 0 the load completes in a later
// completeDueLoads, never inside the call that asked. Calling it on a load under way starts the
// wait over.
void TestAdService::startLoad(Load& load) {
    load.state = Load::State::Loading;
    load.until = now() + settings_.latency;
}

// Also starts the first video load, so isReady stays false before this call and for the latency
// after it.
void TestAdService::initialize(const std::string& gameId, bool testMode) {
    if (initialized_) {
        eng::logLine("ads: the rewarded-video service is already initialised");
        return;
    }
    initialized_ = true;
    eng::logLine("ads: rewarded-video service initialised for game '" + gameId + "'" +
                 (testMode ? " in test mode" : "; the desktop serves test ads only"));
    startLoad(video_);
}

bool TestAdService::isReady(const PlacementId& placementId) {
    if (!initialized_ || video_.state != Load::State::Loaded) return false;
    if (!placementId) return true;
    return std::find(settings_.placements.begin(), settings_.placements.end(), *placementId) != settings_.placements.end();
}

// Each outcome goes through deliver, so the callback runs from onFrameBegin and not from here. A
// refusal because an ad is up or no video is ready leaves the loaded video and the count as they
// were; a playback error uses up the video and counts as a show.
void TestAdService::show(const PlacementId& placementId, ShowOptions options) {
    auto callback = std::move(options.resultCallback);
    auto fail = [this, &callback](const char* why) {
        eng::logLine(std::string("ads: rewarded video failed: ") + why);
        // Moves the callback into the queue, so it cannot also end up in `pendingShow_`. An empty
        // callback is dropped, since calling an empty std::function throws.
        if (callback) deliver([cb = std::move(callback)] { cb(ShowResult::Failed); });
    };
    if (showing_ != Showing::None) return fail("another ad is showing");
    if (!isReady(placementId)) return fail("no video is ready for the placement");
    ++rewardedShows_;
    startLoad(video_);  // the next video loads while this one plays
    if (settings_.fail >= 1.0 || (settings_.fail > 0.0 && random_.value() < settings_.fail)) return fail("playback error");
    pendingShow_.resultCallback = std::move(callback);
    present(Showing::Rewarded);
}

std::shared_ptr<BannerView> TestAdService::createBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
    eng::logLine("ads: banner created for unit '" + adUnitId + "'");
    (void)size;  // always the full width at the picked height
    // A top position is only logged; the banner is created all the same and shows at the bottom.
    if (position != AdPosition::Bottom) eng::logLine("ads: the test banner shows at the bottom only");
    auto b = std::make_shared<Banner>(this);
    banners_.push_back(b.get());
    return b;
}

std::shared_ptr<InterstitialAd> TestAdService::createInterstitial(const std::string& adUnitId) {
    eng::logLine("ads: interstitial created for unit '" + adUnitId + "'");
    auto i = std::make_shared<Interstitial>(this);
    interstitials_.push_back(i.get());
    return i;
}

// Draws go to the video first, then to banners and interstitials in creation order; changing that
// order changes which load gets which draw. A failed banner or interstitial stays Failed until its
// loadAd is called again.
void TestAdService::completeDueLoads() {
    // Due times are sums of doubles; the small margin keeps rounding from delaying a load that is
    // due on this very frame to the next one.
    const double t = now() + 1e-9;
    auto complete = [&](Load& load) {
        if (load.state != Load::State::Loading || load.until > t) return false;
        load.state = drawFill() ? Load::State::Loaded : Load::State::Failed;
        return true;
    };
    // On failure `until` changes meaning from completion time to retry time. With latency 1 and
    // retry 10, a load started at 0 fails at 1, starts again at 11 and completes at 12.
    if (complete(video_) && video_.state == Load::State::Failed) video_.until = now() + settings_.retrySeconds;
    if (video_.state == Load::State::Failed && video_.until <= t) startLoad(video_);
    for (Banner* b : banners_) complete(b->load);
    for (Interstitial* i : interstitials_) complete(i->load);
}

// Views are built on first need, by an ad or a loaded banner. They receive the first creative at
// that moment; later settings do not rebuild them.
void TestAdService::ensureViews() {
    if (views_) return;
    views_ = std::make_unique<TestAdViews>(engine_, settings_.creatives.empty() ? std::string() : settings_.creatives.front(),
                                           [this] { skipPressed(); }, [this] { closePressed(); }, texts_);
}

// Callers check that nothing is showing and record who gets the result before calling this.
void TestAdService::present(Showing kind) {
    showing_ = kind;
    shownAt_ = now();
    closable_ = false;
    ensureViews();
    std::string creative;
    // Draws from the generator even when the list holds a single creative, so an empty list and a
    // list of one give different later fill and failure draws.
    if (!settings_.creatives.empty())
        creative = settings_.creatives[static_cast<size_t>(random_.range(0, static_cast<int>(settings_.creatives.size())))];
    if (kind == Showing::Interstitial) ++interstitialShows_;
    views_->showOverlay(kind == Showing::Rewarded ? TestAdViews::Kind::Rewarded : TestAdViews::Kind::Interstitial, creative);
    // Fills in the countdown at once; otherwise the overlay would show without it until the next
    // frame start.
    views_->updateOverlay(0.0, kind == Showing::Rewarded ? settings_.videoSeconds : settings_.interstitialCloseAfter, false);
}

// Skip and Close divide the time between them through `closable_`: in a 5-second video, Skip works
// until the frame that reaches 5 seconds, and Close from then on. An interstitial has no skip.
void TestAdService::skipPressed() {
    if (showing_ == Showing::Rewarded && !closable_) finishPresentation(ShowResult::Skipped);
}

void TestAdService::closePressed() {
    if (showing_ != Showing::None && closable_) finishPresentation(ShowResult::Finished);
}

// Clears `showing_` before queueing anything, so a callback may ask for the next ad and not be
// refused because of this one. The result matters for a rewarded video only; an interstitial's
// closed event carries none.
void TestAdService::finishPresentation(ShowResult result) {
    const Showing was = showing_;
    showing_ = Showing::None;
    if (views_) views_->hideOverlay();
    if (was == Showing::Rewarded) {
        if (auto cb = std::move(pendingShow_.resultCallback)) deliver([cb = std::move(cb), result] { cb(result); });
        pendingShow_ = {};
    } else if (was == Showing::Interstitial) {
        Interstitial* shown = shownInterstitial_;
        shownInterstitial_ = nullptr;
        if (!shown) return;
        // Each handler is queued as a copy, because the ad keeps its handlers for the next load
        // and show.
        for (const AdEventHandler& h : shown->closed) deliver([h, shown] { h(shown, AdEventArgs{}); });
    }
}

// Density comes from the shorter side. 720x1280 gives density 2 and 640 dp of height, so 50 dp or
// 100 px; 1280x720 gives 360 dp of height, so 32 dp or 64 px. The floor of 1 keeps a window
// without size from dividing by zero.
int TestAdService::bannerHeightPx(int screenW, int screenH, int heightDp) {
    // The window stands for a phone 360 dp across.
    const double density = std::max(1, std::min(screenW, screenH)) / 360.0;
    if (heightDp <= 0) heightDp = screenH / density <= 400.0 ? 32 : 50;
    return static_cast<int>(std::lround(heightDp * density));
}

// Loads complete first, so a banner that becomes ready shows in the same frame. Deliveries come
// last, so an ad closed by the back key below reports in this same call, and callbacks see the
// state already updated.
void TestAdService::onFrameBegin(eng::Engine& engine) {
    completeDueLoads();

    if (showing_ != Showing::None) {
        const double total = showing_ == Showing::Rewarded ? settings_.videoSeconds : settings_.interstitialCloseAfter;
        const double elapsed = now() - shownAt_;
        // Once set it stays set for this ad, even if setSettings makes the duration longer while
        // it is up.
        if (!closable_ && elapsed + 1e-9 >= total) closable_ = true;
        eng::Input* input = engine.system<eng::Input>();
        // A full-screen ad owns the keys: back closes it once it can be closed, and that press
        // goes no further (the screen behind does not leave or quit on it too).
        if (input && input->backKeyDown() && closable_) {
            closePressed();
            input->suspendGameInput();
        }
        // Tested again because the back key may just have closed the ad.
        if (showing_ != Showing::None) {
            if (views_) views_->updateOverlay(elapsed, total, closable_);
            if (input) input->suspendGameInput();
        }
    }

    bool bannerUp = false;
    for (const Banner* b : banners_) bannerUp = bannerUp || (!b->hidden && b->load.state == Load::State::Loaded);
    // Once the views exist the height is set every frame, and 0 takes away a banner that was
    // hidden, is reloading or has lost its handle. Without views or a banner there is nothing to
    // build.
    if (bannerUp || views_) {
        ensureViews();
        const eng::Vec2 screen = eng::Canvas::screenSize(engine_);
        views_->setBanner(bannerUp ? bannerHeightPx(static_cast<int>(screen.x), static_cast<int>(screen.y), settings_.bannerHeightDp) : 0);
    }

    // Deliveries queued by a delivery wait for the next frame start.
    std::vector<std::function<void()>> due;
    due.swap(due_);
    for (auto& fn : due) fn();
}

// Reads state without changing it or drawing from the generator, so tracing does not alter a run.
// `interstitialLoaded` is true if at least one handle has an ad ready, and `rewardedReady` looks
// at no placement.
TestAdService::Status TestAdService::status() const {
    Status s;
    const eng::Vec2 screen = eng::Canvas::screenSize(engine_);
    for (const Banner* b : banners_)
        if (!b->hidden && b->load.state == Load::State::Loaded) {
            s.bannerShown = true;
            s.bannerHeightPx = bannerHeightPx(static_cast<int>(screen.x), static_cast<int>(screen.y), settings_.bannerHeightDp);
        }
    for (const Interstitial* i : interstitials_) s.interstitialLoaded = s.interstitialLoaded || i->isLoaded();
    s.interstitialShowing = showing_ == Showing::Interstitial;
    s.interstitialLoads = interstitialLoads_;
    s.interstitialShows = interstitialShows_;
    s.rewardedReady = initialized_ && video_.state == Load::State::Loaded;
    s.rewardedShowing = showing_ == Showing::Rewarded;
    s.rewardedShows = rewardedShows_;
    s.lastRequestTestDevices = lastRequestDevices_;
    return s;
}

}  // namespace plat::ads
