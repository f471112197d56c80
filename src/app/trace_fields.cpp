/*
 * Supplies the game fields of a trace record, each a function that looks its component up in the
 * engine when a record is built and turns what it finds into JSON. addTraceFields hands them to
 * the TraceWriter, either as the named functions above it or as lambdas written in place. No
 * component pointer is kept between records, so a scene change between two of them needs no
 * handling here. A field whose component is absent mostly returns null, which the writer leaves
 * out, while list-like fields return an empty list instead. Most fields only look, but a few take
 * queued entries or move a counter on, so building a record affects what the next one holds.
 */
#include "app/trace_fields.h"

#include <algorithm>

#include "app/camera_trace.h"

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/settings/settings_store.h"
#include "game/drink/drink.h"
#include "game/drink/surface_wave.h"
#include "game/game/game_ui.h"
#include "game/game/swipe_manager.h"
#include "game/wallet/wallet.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/core/scene_object.h"
#include "game/audio/sound_controller.h"
#include "game/audio/music_toggle.h"
#include "game/audio/sound_mute_toggle.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_clip.h"
#include "game/game/game.h"
#include "game/menus/select_ui.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/image.h"
#include "game/drink/thing.h"
#include "game/drink/vessel_walls.h"
#include "engine/physics/collider.h"
#include "game/shop/checker_popup.h"
#include "game/shop/pop_glass_handler.h"
#include "game/shop/offer_dialog.h"
#include "game/ads/ad_controller.h"
#include "platform/ads/test_ad_service.h"
#include "platform/native/desktop_native.h"

namespace app {
namespace {

TraceJson vec3(eng::Vec3 v) { return TraceJson::array({v.x, v.y, v.z}); }

// Null without a Drink, which drops the whole field. With one, every key below is written, and a
// missing waterline shows as a null inside the object, because the writer's leaving out concerns
// the field's own value.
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
    // Entries without a point are skipped rather than written as null, so the array can be shorter
    // than d->points and an index in it need not match the index there.
    for (const Drink::CornerPoint* p : d->points)
        if (p && p->point) corners.push_back(vec3(p->point->position()));
    j["corners"] = corners;
    j["rotationZ"] = d->object().rotation();
    j["angleVelocity"] = d->angleVelocity;
    return j;
}

// Needs both a Drink and its wave; the field is null if either is missing.
TraceJson waveField(eng::Engine& e) {
    const Drink* d = e.findComponent<Drink>();
    const SurfaceWave* w = d ? d->wave() : nullptr;
    if (!w) return nullptr;
    TraceJson heights = TraceJson::array();
    // The upper bound is included: kColumns intervals have kColumns + 1 edges, so the heights
    // cover both ends of the surface.
    for (int j = 0; j <= SurfaceWave::kColumns; ++j)
        heights.push_back(w->height(w->column(j)));
    return TraceJson{{"amplitude", w->amplitude()},
                     {"energy", w->energy()},
                     {"meanArea", w->meanArea()},
                     {"surface", TraceJson::array({w->left(), w->right()})},
                     {"heights", std::move(heights)}};
}

// The service and the controller are looked up separately and either may be missing; the field is
// null only when both are. Without the service its keys are absent, whereas without the controller
// its three keys are present as null.
TraceJson adsField(eng::Engine& e) {
    auto* service = e.system<plat::ads::TestAdService>();
    AdController* controller = AdController::Instance(e).get();
    if (!service && !controller) return nullptr;
    TraceJson j;
    if (service) {
        // One copy of the status feeds all the keys below, so they describe the same moment.
        const plat::ads::TestAdService::Status s = service->status();
        j["banner"] = {{"shown", s.bannerShown}, {"height", s.bannerHeightPx}};
        j["interstitial"] = {{"loaded", s.interstitialLoaded},
                             {"showing", s.interstitialShowing},
                             {"loads", s.interstitialLoads},
                             {"shows", s.interstitialShows}};
        j["rewarded"] = {{"ready", s.rewardedReady}, {"showing", s.rewardedShowing}, {"shows", s.rewardedShows}};
        j["testDevices"] = s.lastRequestTestDevices;
    }
    // Both arms are wrapped in TraceJson because a number or bool and nullptr have no common type
    // for the conditional operator.
    j["loadingsCount"] = controller ? TraceJson(controller->loadings()) : TraceJson(nullptr);
    j["isEnabled"] = controller ? TraceJson(controller->isEnabled) : TraceJson(nullptr);
    j["isLoaded"] = controller ? TraceJson(controller->IsLoaded()) : TraceJson(nullptr);
    return j;
}

// Turns one argument of a native call into JSON by trying the alternatives in turn. An object is
// written by its class name alone, as {"object": name}, and an alternative not tried here becomes
// null.
TraceJson nativeValue(const plat::native::NativeValue& v) {
    using plat::native::NativeObject;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    if (auto* o = std::get_if<NativeObject>(&v)) return {{"object", o->className}};
    return nullptr;
}

// The two sound toggles as they are drawn, and what can be heard now: the named sounds and the
// drink's own that are playing and not muted.
TraceJson soundField(eng::Engine& e) {
    // Null stands for a toggle that is not in the scene, apart from "Off", which is one drawn as
    // muted. The callers test the pointer again in the second argument, since it is evaluated
    // before this function can look at the first.
    auto shown = [](bool present, bool off) { return present ? TraceJson(off ? "Off" : "On") : TraceJson(nullptr); };
    const soumdMuteButton* music = e.findComponent<soumdMuteButton>();
    const SoundMuteToggle* all = e.findComponent<SoundMuteToggle>();
    TraceJson audible = TraceJson::array();
    // Accepts null, so callers pass their sources unchecked. Names are added per source: two
    // sources playing the same clip list its name twice.
    auto add = [&audible](const eng::AudioSource* s) {
        if (s && s->isPlaying() && !s->mute() && s->clip()) audible.push_back(s->clip()->name());
    };
    if (const SoundController* sc = SoundController::Instance(e).get())
        for (const auto& r : sc->src) add(r.get());
    if (const Drink* d = e.findComponent<Drink>()) {
        add(d->inAudioSource);
        add(d->outAudioSource);
        add(d->shakeAudioSource);
        add(d->sloshAudioSource);
    }
    return TraceJson{{"music", shown(music, music && music->showsMute())},
                     {"all", shown(all, all && all->showsMuted())},
                     {"audible", std::move(audible)}};
}

// Path → [x, y, w, h] in window pixels (origin top-left, as screenshots are) of every active UI
// element that draws something or clips what it holds, as last laid out: where to look in a
// screenshot.
TraceJson boxesField(eng::Engine& e) {
    // Keyed by path, so if two elements share a path the one visited later replaces the earlier.
    TraceJson out = TraceJson::object();
    const float screenH = eng::Canvas::screenSize(e).y;
    for (const eng::UiRect* r : e.findComponents<eng::UiRect>()) {
        const eng::Canvas* canvas = r->canvas();
        // Scroll viewports draw nothing themselves but bound what their lists show.
        if (!canvas || !(r->graphic() || r->clipChildren) || !r->cached().valid || !r->object().activeInHierarchy())
            continue;
        const float scale = canvas->scaleFactor();
        const eng::Vec2 s = r->cached().size;
        // The right-hand factor applies first: the rect's own space goes to canvas units, then the
        // scale factor takes those to window pixels.
        const eng::Affine2 m = eng::Affine2::scaling({scale, scale}) * r->cached().toCanvas;
        // The rect's own origin is its pivot, so the low corner lies at minus pivot times size. A
        // 200 by 100 rect with pivot (0.5, 0.5) runs from (-100, -50) to (100, 50).
        const float x0 = -r->pivot.x * s.x, y0 = -r->pivot.y * s.y;
        const eng::Vec2 p[4] = {m.apply({x0, y0}), m.apply({x0 + s.x, y0}), m.apply({x0, y0 + s.y}),
                                m.apply({x0 + s.x, y0 + s.y})};
        // All four corners are needed because the transform may rotate or mirror the rect; the
        // result is the upright box around them.
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const eng::Vec2& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        // Canvas y grows upwards and screenshot y downwards, so the top edge is the screen height
        // less maxY. With a height of 800 and y from 100 to 150, the box starts at 650 and is 50
        // high.
        out[r->object().path()] = TraceJson::array({minX, screenH - maxY, maxX - minX, maxY - minY});
    }
    return out;
}

// Path → {"px", "lines", "run"} of every active text that draws glyphs: the em size its glyphs
// were last drawn at, in window pixels, how many lines they run to, and the run's [w, h] in
// window pixels (the widest line's ink, all lines' height).
TraceJson glyphsField(eng::Engine& e) {
    // Also keyed by path. Texts with a rendered size of 0 are left out, as are those inactive in
    // the hierarchy.
    TraceJson out = TraceJson::object();
    for (const eng::Text* t : e.findComponents<eng::Text>())
        if (t->renderedPixelSize() > 0 && t->object().activeInHierarchy()) {
            const eng::Vec2 run = t->renderedRunPixels();
            out[t->object().path()] = TraceJson{{"px", t->renderedPixelSize()},
                                                {"lines", t->renderedLines()},
                                                {"run", TraceJson::array({run.x, run.y})}};
        }
    return out;
}

}  // namespace

// The order of the calls is the order of the keys in a record, so a new field's place here decides
// where readers find it.
void addTraceFields(TraceWriter& trace, bool boxes) {
    trace.addField("coins", [](eng::Engine& e) { return TraceJson(Wallet::of(e).balance()); });
    // Integer settings are written as numbers and every other kind as its text.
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
    // Writes the statements run since the previous record, not the total. The last total lives in
    // the lambda itself, hence mutable, and each read moves it on: after 40, a total of 55 gives
    // 15. If a new store then reports 6, less than 55, the result is 6 instead of an unsigned
    // wrap-around.
    trace.addField("sql", [last = uint64_t{0}](eng::Engine& e) mutable {
        const uint64_t now = e.settings().sqlStatementCount();
        const uint64_t ran = now >= last ? now - last : now;  // a store swapped in counts from its own start
        last = now;
        return TraceJson(ran);
    });
    trace.addField("scenes", [](eng::Engine& e) { return TraceJson(e.drainSceneRequests()); });
    trace.addField("sounds", [](eng::Engine& e) { return TraceJson(e.recorder().drainSounds()); });
    trace.addField("mute", [](eng::Engine& e) { return TraceJson(SoundController::MuteState(e)); });
    trace.addField("drink", drinkField);
    trace.addField("wave", waveField);
    trace.addField("focus", [](eng::Engine& e) {
        eng::UiSystem* ui = e.ui();
        eng::RectF ring;
        // focusRing comes last as it fills in the ring used below; without a focused button it is
        // not called.
        if (!ui || !ui->focusedButton() || !ui->focusRing(ring)) return TraceJson(nullptr);
        const float h = eng::Canvas::screenSize(e).y;
        TraceJson j;
        j["path"] = ui->focusedButton()->object().path();
        // Flipped to a top-left origin as in boxesField: the ring's upper edge, yMax, becomes its
        // y.
        j["ring"] = TraceJson::array({ring.x, h - ring.yMax(), ring.w, ring.h});
        return j;
    });
    trace.addField("swipe", [](eng::Engine& e) { return TraceJson(swipeName(SwipeManager::swipeDirection(e))); });
    // An empty list is written as 0; the field is missing only when there is no GameUI.
    trace.addField("stack", [](eng::Engine& e) {
        GameUI* ui = GameUI::Instance(e).get();
        return ui ? TraceJson(ui->ReturnList().size()) : TraceJson(nullptr);
    });
    // Active state and alpha are separate, since an active text can still be faded out.
    trace.addField("hint", [](eng::Engine& e) {
        GameUI* ui = GameUI::Instance(e).get();
        if (!ui || !ui->shakeText) return TraceJson(nullptr);
        TraceJson h;
        h["shown"] = ui->shakeText->object().activeInHierarchy();
        h["alpha"] = ui->shakeText->color.a;
        return h;
    });
    // Without a UI system this is an empty array rather than null, so the field is always in the
    // record.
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
        // A missing frame reads as 0, the same as a frame standing at x 0.
        j["frames"] = TraceJson::array({s->itemListFrame ? s->itemListFrame->localX() : 0.f,
                                        s->itemListFrame2 ? s->itemListFrame2->localX() : 0.f});
        return j;
    });
    trace.addField("itemIndex", [](eng::Engine& e) { return TraceJson(Game::itemIndex(e)); });
    // A dialog that exists but is closed is still written, with "open" false; missing labels read
    // as empty strings.
    trace.addField("dialog", [](eng::Engine& e) {
        popupInitText* d = popupInitText::Instance(e).get();
        if (!d) return TraceJson(nullptr);
        TraceJson j;
        j["open"] = d->isOpen();
        j["kind"] = std::string(popupTypeName(d->kind()));
        j["text"] = d->description ? d->description->text : std::string();
        j["confirm"] = d->DoText ? d->DoText->text : std::string();
        // What the offer is about: the item's name and picture, null for an offer of coins.
        const OfferItem& item = d->item();
        j["item"] = item.empty() ? TraceJson(nullptr) : TraceJson{{"name", item.name}, {"picture", item.picture.name()}};
        return j;
    });
    trace.addField("panel", [](eng::Engine& e) {
        checker_popup* c = e.findComponent<checker_popup>();
        return c ? TraceJson(std::string(popupStatName(c->status))) : TraceJson(nullptr);
    });
    // Things already paid for are skipped. With none left the list is empty but still written.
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
    // The only field added with keepNull: a record says outright that no toast is on screen. Null
    // also covers having no bridge, or a bridge whose implementation is not the desktop one.
    trace.addField("toast", [](eng::Engine& e) {
        auto* bridge = plat::native::nativeBridge(e);
        auto* desktop = bridge ? bridge->implementation<plat::native::DesktopNativeFeatures>() : nullptr;
        const std::optional<std::string> shown = desktop ? desktop->toastOnScreen() : std::nullopt;
        return shown ? TraceJson(*shown) : TraceJson(nullptr);
    }, true);
    // Takes the calls from the bridge, so each record lists those made since the previous drain.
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
    // Needs the walls and their chain. The ceiling is optional: null when there is none, and "on"
    // false when it exists but is disabled.
    trace.addField("walls", [](eng::Engine& e) {
        const VesselWalls* w = e.findComponent<VesselWalls>();
        if (!w || !w->chain) return TraceJson(nullptr);
        auto points = [](const std::vector<eng::Vec2>& from) {
            TraceJson pts = TraceJson::array();
            for (eng::Vec2 p : from) pts.push_back(TraceJson::array({p.x, p.y}));
            return pts;
        };
        TraceJson ceiling = nullptr;
        if (w->ceiling) ceiling = TraceJson{{"on", w->ceiling->enabled()}, {"points", points(w->ceiling->points)}};
        return TraceJson{{"glass", w->shownGlass()}, {"points", points(w->chain->points)}, {"ceiling", std::move(ceiling)}};
    });
    trace.addField("camera", cameraField);
    trace.addField("sound", soundField);
    // The flag governs both per-element fields, which walk every UI rect and every text. The
    // fields around them keep their order either way.
    if (boxes) trace.addField("boxes", boxesField);
    if (boxes) trace.addField("glyphs", glyphsField);
    trace.addField("pictures", [](eng::Engine& e) { return TraceJson(e.sprites().decodedNames()); });
}

}  // namespace app
