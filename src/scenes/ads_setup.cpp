/*
 * Builds the advertising objects for an engine from the "ads" section of the configuration.
 * createAdsControllers reads the section once, then makes each of three components only if the
 * engine has none, and copies the settings into its fields. A native class name set through
 * overrideNativeClassName is kept with the engine and read only when the native component is made,
 * so it has to be set before that.
 */
#include "scenes/ads_setup.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ads/ad_controller.h"
#include "game/ads/native_featues.h"
#include "game/ads/show_video_ad.h"
#include "scenes/data_file.h"

namespace scenes {
namespace {

struct NativeClassOverride {
    std::optional<std::string> name;
};
std::optional<std::string>& nativeClassOverride(eng::Engine& engine) { return engine.held<NativeClassOverride>().name; }

// A missing key gives an empty string silently; a value of another type gives an empty string and
// a log line.
std::string text(const nlohmann::json& section, const char* key) {
    auto it = section.find(key);
    if (it == section.end()) return {};
    if (!it->is_string()) {
        eng::logLine(std::string("config: ads.") + key + " is not a string; left empty");
        return {};
    }
    return it->get<std::string>();
}

// The characters are taken as unsigned char because isxdigit is undefined for negative values
// other than EOF.
bool isDeviceId(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

std::vector<std::string> testDevices(const nlohmann::json& section) {
    std::vector<std::string> out;
    auto it = section.find("testDevices");
    if (it == section.end() || !it->is_array()) {
        eng::logLine("config: ads.testDevices is missing; requests carry the simulator marker only");
        return out;
    }
    // A bad entry costs only itself: two valid ids around a number still give two ids, in file
    // order.
    for (const nlohmann::json& d : *it) {
        if (!d.is_string() || !isDeviceId(d.get<std::string>())) {
            eng::logLine("config: an entry of ads.testDevices is not 32 hexadecimal digits; left out");
            continue;
        }
        out.push_back(d.get<std::string>());
    }
    return out;
}

}  // namespace

// The fallback is static because callers receive a reference, which must outlive this call.
const nlohmann::json& adsConfig() {
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json& root = config();
    auto it = root.find("ads");
    return it != root.end() && it->is_object() ? *it : empty;
}

void overrideNativeClassName(eng::Engine& engine, std::optional<std::string> name) {
    nativeClassOverride(engine) = std::move(name);
}

void createAdsControllers(eng::Engine& engine) {
    const nlohmann::json& ads = adsConfig();
    // Looking up an absent key with [] on a const JSON object is undefined, so contains() has to
    // come first.
    const nlohmann::json rewarded = ads.contains("rewardedVideo") && ads["rewardedVideo"].is_object()
                                        ? ads["rewardedVideo"]
                                        : nlohmann::json::object();
    AdController::countSceneChanges(engine);
    eng::Engine::BuildScope scope(engine);

    // The toast bridge first: the video controller reports through it.
    if (!NativeFeatues::inst(engine) && engine.allComponents<NativeFeatues>().empty()) {
        auto* native = engine.createObject("NativeFeatues")->addComponent<NativeFeatues>();
        // An override wins even when it is an empty string; only nullopt falls back to the
        // configured name.
        native->nativeClassName = nativeClassOverride(engine).value_or(text(ads, "nativeClass"));
    }
    if (!ShowVideoAd::inst(engine) && engine.allComponents<ShowVideoAd>().empty()) {
        auto* video = engine.createObject("ShowVideoAd")->addComponent<ShowVideoAd>();
        // Without a zoneId the component keeps its own default, whereas the two game ids below are
        // overwritten with empty strings when absent.
        if (rewarded.contains("zoneId")) video->ZoneID = text(rewarded, "zoneId");
        video->VideoKeyAndroid = text(rewarded, "gameIdAndroid");
        video->VideoKeyiOS = text(rewarded, "gameIdiOS");
        video->VideoTestMode =
            rewarded.contains("testMode") && rewarded["testMode"].is_boolean() && rewarded["testMode"].get<bool>();
    }
    // It takes its slot when it starts, so one made earlier may not be in it yet: look for any.
    if (!AdController::Instance(engine) && engine.allComponents<AdController>().empty()) {
        auto* controller = engine.createObject("AdController")->addComponent<AdController>();
        controller->bannerIdAndroid = text(ads, "bannerIdAndroid");
        controller->interIdAndroid = text(ads, "interIdAndroid");
        controller->bannerIdiOS = text(ads, "bannerIdiOS");
        controller->interIdiOS = text(ads, "interIdiOS");
        controller->testDeviceIds = testDevices(ads);
    }
}

}  // namespace scenes
