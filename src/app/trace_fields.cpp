#include "app/trace_fields.h"

#include "app/camera_trace.h"

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "game/drink/drink.h"
#include "game/game/game_ui.h"
#include "game/game/swipe_manager.h"
#include "game/shop/global_stats.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/audio/sound_controller.h"
#include "game/game/game.h"
#include "game/menus/select_ui.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/image.h"
#include "game/drink/thing.h"
#include "game/drink/vessel_walls.h"
#include "engine/physics/collider.h"
#include "game/shop/checker_popup.h"
#include "game/shop/pop_glass_handler.h"
#include "game/shop/popup_init_text.h"
#include "game/ads/ad_controller.h"
#include "platform/ads/test_ad_service.h"
#include "platform/native/desktop_native.h"

namespace app {
namespace {

TraceJson vec3(eng::Vec3 v) { return TraceJson::array({v.x, v.y, v.z}); }

TraceJson drinkField(eng::Engine& e) {
    Drink* d = e.findComponent<Drink>();
    if (!d) return nullptr;
    TraceJson j;
    j["relativeSpace"] = d->relativeSpace;
    j["space"] = d->space;
    j["maxSpace"] = d->maxSpace;
    j["bandwidth"] = d->bandwidth;
    j["isFilling"] = d->isFilling;
    j["isEmpty"] = d->isEmpty;
    j["addedScores"] = d->addedScores;
    j["waterline"] = d->waterline ? vec3(d->waterline->position()) : TraceJson(nullptr);
    TraceJson corners = TraceJson::array();
    for (const Drink::CornerPoint* p : d->points)
        if (p && p->point) corners.push_back(vec3(p->point->position()));
    j["corners"] = corners;
    j["rotationZ"] = d->object().rotation();
    j["angleVelocity"] = d->angleVelocity;
    return j;
}

TraceJson adsField(eng::Engine& e) {
    auto* service = e.system<plat::ads::TestAdService>();
    AdController* controller = AdController::Instance.get();
    if (!service && !controller) return nullptr;
    TraceJson j;
    if (service) {
        const plat::ads::TestAdService::Status s = service->status();
        j["banner"] = {{"shown", s.bannerShown}, {"height", s.bannerHeightPx}};
        j["interstitial"] = {{"loaded", s.interstitialLoaded},
                             {"showing", s.interstitialShowing},
                             {"loads", s.interstitialLoads},
                             {"shows", s.interstitialShows}};
        j["rewarded"] = {{"ready", s.rewardedReady}, {"showing", s.rewardedShowing}, {"shows", s.rewardedShows}};
        j["testDevices"] = s.lastRequestTestDevices;
    }
    j["loadingsCount"] = controller ? TraceJson(controller->loadings()) : TraceJson(nullptr);
    j["isEnabled"] = controller ? TraceJson(controller->isEnabled) : TraceJson(nullptr);
    j["isLoaded"] = controller ? TraceJson(controller->IsLoaded()) : TraceJson(nullptr);
    return j;
}

TraceJson nativeValue(const plat::native::NativeValue& v) {
    using plat::native::NativeObject;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* o = std::get_if<NativeObject>(&v)) return {{"object", o->className}};
    return nullptr;
}

}  // namespace

void addTraceFields(TraceWriter& trace) {
    trace.addField("coins", [](eng::Engine&) { return TraceJson(GlobalStatsLib::GlobalStats::Scores()); });
    trace.addField("settings", [](eng::Engine& engine) {
        TraceJson s = TraceJson::object();
        for (const auto& e : engine.settings().entries()) {
            if (e.kind == eng::SettingKind::Int)
                s[e.key] = e.num;
            else
                s[e.key] = e.text;
        }
        return s;
    });
    trace.addField("scenes", [](eng::Engine& e) { return TraceJson(e.drainSceneRequests()); });
    trace.addField("sounds", [](eng::Engine& e) { return TraceJson(e.recorder().drainSounds()); });
    trace.addField("mute", [](eng::Engine&) { return TraceJson(SoundController::MuteState()); });
    trace.addField("drink", drinkField);
    trace.addField("swipe", [](eng::Engine&) { return TraceJson(swipeName(SwipeManager::swipeDirection)); });
    trace.addField("stack", [](eng::Engine&) {
        GameUI* ui = GameUI::Instance.get();
        return ui ? TraceJson(ui->ReturnList().size()) : TraceJson(nullptr);
    });
    trace.addField("hint", [](eng::Engine&) {
        GameUI* ui = GameUI::Instance.get();
        if (!ui || !ui->shakeText) return TraceJson(nullptr);
        TraceJson h;
        h["shown"] = ui->shakeText->object().activeInHierarchy();
        h["alpha"] = ui->shakeText->color.a;
        return h;
    });
    trace.addField("buttons", [](eng::Engine& e) {
        TraceJson b = TraceJson::array();
        if (eng::UiSystem* ui = e.ui())
            for (const auto& info : ui->activeButtons(e)) b.push_back(info.path);
        return b;
    });
    trace.addField("texts", [](eng::Engine& e) {
        TraceJson t = TraceJson::object();
        if (eng::UiSystem* ui = e.ui())
            for (const auto& info : ui->activeTexts(e)) t[info.path] = info.text;
        return t;
    });
    trace.addField("select", [](eng::Engine& e) {
        SelectUI* s = e.findComponent<SelectUI>();
        if (!s) return TraceJson(nullptr);
        TraceJson j;
        j["locked"] = s->lockedIndices();
        j["frames"] = TraceJson::array({s->itemListFrame ? s->itemListFrame->localX() : 0.f,
                                        s->itemListFrame2 ? s->itemListFrame2->localX() : 0.f});
        return j;
    });
    trace.addField("itemIndex", [](eng::Engine&) { return TraceJson(Game::itemIndex); });
    trace.addField("dialog", [](eng::Engine&) {
        popupInitText* d = popupInitText::Instance.get();
        if (!d) return TraceJson(nullptr);
        TraceJson j;
        j["open"] = d->isOpen();
        j["kind"] = std::string(popupTypeName(d->kind()));
        j["text"] = d->description ? d->description->text : std::string();
        j["confirm"] = d->DoText ? d->DoText->text : std::string();
        return j;
    });
    trace.addField("panel", [](eng::Engine& e) {
        checker_popup* c = e.findComponent<checker_popup>();
        return c ? TraceJson(std::string(popupStatName(c->status))) : TraceJson(nullptr);
    });
    trace.addField("things", [](eng::Engine& e) {
        TraceJson list = TraceJson::array();
        for (Thing* t : e.findComponents<Thing>()) {
            if (t->hasPaid()) continue;
            TraceJson j;
            j["position"] = vec3(t->object().position());
            j["value"] = t->scoresAdded;
            list.push_back(std::move(j));
        }
        return list;
    });
    trace.addField("ads", adsField);
    trace.addField("toast", [](eng::Engine& e) {
        auto* bridge = plat::native::nativeBridge(e);
        auto* desktop = bridge ? bridge->implementation<plat::native::DesktopNativeFeatures>() : nullptr;
        const std::optional<std::string> shown = desktop ? desktop->toastOnScreen() : std::nullopt;
        return shown ? TraceJson(*shown) : TraceJson(nullptr);
    }, true);
    trace.addField("native", [](eng::Engine& e) {
        TraceJson calls = TraceJson::array();
        if (auto* bridge = plat::native::nativeBridge(e))
            for (const plat::native::NativeCall& c : bridge->drainCalls()) {
                TraceJson args = TraceJson::array();
                for (const auto& a : c.args) args.push_back(nativeValue(a));
                calls.push_back({{"method", c.method}, {"args", args}});
            }
        return calls;
    });
    trace.addField("glass", [](eng::Engine& e) {
        return TraceJson(PopGlassHandler::shownGlass(PopGlassHandler::pictureOf(e)));
    });
    trace.addField("walls", [](eng::Engine& e) {
        const VesselWalls* w = e.findComponent<VesselWalls>();
        if (!w || !w->chain) return TraceJson(nullptr);
        TraceJson pts = TraceJson::array();
        for (eng::Vec2 p : w->chain->points) pts.push_back(TraceJson::array({p.x, p.y}));
        return TraceJson{{"glass", w->shownGlass()}, {"points", std::move(pts)}};
    });
    trace.addField("camera", cameraField);
    trace.addField("pictures", [](eng::Engine& e) { return TraceJson(e.sprites().decodedNames()); });
}

}  // namespace app
