/*
 * Picks random input from a seeded generator and judges a frame by comparing the state before it
 * with the state after. actionsFor gives at most one step and keeps a copy, beforeFrame stores
 * coins, drink, things, scene and dialog, and check reads the game again and names the first
 * broken rule it meets. The coin rule is a search: a change in the balance must equal some sum of
 * allowed pays and spends. beforeFrame has to run before each check, or the differences span more
 * than one frame.
 */
#include "app/monkey.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "game/drink/drink.h"
#include "game/drink/thing.h"
#include "game/game/game_ui.h"
#include "game/wallet/wallet.h"
#include "game/shop/offer_dialog.h"

namespace app {
namespace {


bool finite(float v) { return std::isfinite(v); }
bool finite(eng::Vec3 v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// The first path in a trace record whose number is not finite (dumped as null: a float field
// that turned into NaN shows up there as null where a number stood before).
std::optional<std::string> notANumber(const TraceJson& j, const std::string& at) {
    // Infinities are reported as well as NaN; integers are skipped. The path grows on the way
    // down, so the third element of an array under key "a" is named ".a[2]" when the scan starts
    // from an empty path.
    if (j.is_number_float() && !std::isfinite(j.get<double>())) return at;
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it)
            if (auto bad = notANumber(it.value(), at + "." + it.key())) return bad;
    if (j.is_array())
        for (size_t i = 0; i < j.size(); ++i)
            if (auto bad = notANumber(j[i], at + "[" + std::to_string(i) + "]")) return bad;
    return std::nullopt;
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

}  // namespace

TraceJson scenarioNumber(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return v;
}

Monkey::Monkey(uint32_t seed) : seed_(seed), rng_(seed) {}

// The draws come from rng_ in a fixed order, so one more or one fewer shifts what later calls
// choose for the same seed. The game's state counts too, since the active buttons and the scene
// steer the choice.
std::vector<ScenarioStep> Monkey::actionsFor(eng::Engine& engine) {
    std::vector<ScenarioStep> out;
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; };
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); };
    // Gives 0 to n - 1; n must not be 0, since n - 1 would wrap round to the largest size_t.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); };
    const eng::Input* input = engine.input();
    const float w = input ? static_cast<float>(input->screenWidth()) : 540.f;
    const float h = input ? static_cast<float>(input->screenHeight()) : 960.f;
    const double now = engine.time().time;

    // About one action every ten frames, so that what an action starts has time to happen.
    if (!chance(0.1)) return out;
    ScenarioStep s;
    s.at = now;
    // Out of 100: 30 named taps, 12 taps on a point, 15 drags, 20 tilts, 10 shakes, 9 keys and 4
    // languages. The bounds below are running totals, so widening one range narrows the next.
    const size_t kind = pick(100);
    if (kind < 30) {
        // A named tap lands on its button's centre, and what lies over it takes it (or the tap is
        // logged as not reachable); while the offer dialog is open only its own buttons are named.
        std::string within;
        // The closing slash keeps out a neighbour whose name only starts alike: "A/Box/" does not
        // match "A/Box2/Ok". Without an open dialog the prefix stays empty and matches every path.
        if (popupInitText* dialog = popupInitText::Instance(engine).get(); dialog && dialog->isOpen())
            within = dialog->object().path() + "/";
        std::vector<std::string> paths;
        if (eng::UiSystem* ui = engine.ui())
            for (const auto& b : ui->activeButtons(engine))
                if (b.path.starts_with(within)) paths.push_back(b.path);
        if (paths.empty()) return out;
        s.kind = ScenarioStep::Kind::TapName;
        s.text = paths[pick(paths.size())];
    } else if (kind < 42) {
        s.kind = ScenarioStep::Kind::TapPoint;
        s.from = {uniform(0, w), uniform(0, h)};
        s.mouse = chance(0.3);
    } else if (kind < 57) {
        s.kind = ScenarioStep::Kind::Drag;
        s.from = {uniform(0, w), uniform(0, h)};
        // The end may lie a fifth of the screen beyond an edge: at width 540, x runs from -108 to
        // 648.
        s.to = {uniform(-0.2f * w, 1.2f * w), uniform(-0.2f * h, 1.2f * h)};
        s.seconds = uniform(0.f, 0.5f);
        s.mouse = chance(0.3);
    } else if (kind < 77) {
        s.kind = ScenarioStep::Kind::Accel;
        const float a = uniform(-180.f, 180.f) * 3.14159265f / 180.f;
        float g = 1.f;
        // Six of the twenty values make an extreme: 0 to 2 change the length of x and y, 3 to 5
        // replace one component after the vector is built. z is drawn on its own, so g = 0 can
        // still leave a reading along z.
        const size_t extreme = pick(20);
        if (extreme == 0) g = 0.f;
        else if (extreme == 1) g = uniform(5.f, 1000.f);
        else if (extreme == 2) g = 1e-7f;
        s.vec = {std::sin(a) * g, -std::cos(a) * g, uniform(-1.f, 1.f)};
        if (extreme == 3) s.vec.x = std::numeric_limits<float>::quiet_NaN();
        if (extreme == 4) s.vec.z = std::numeric_limits<float>::infinity();
        if (extreme == 5) s.vec.y = -std::numeric_limits<float>::infinity();
    } else if (kind < 87) {
        s.kind = ScenarioStep::Kind::Shake;
    } else if (kind < 96) {
        static const char* const kKeys[] = {"Escape", "Back", "Space", "Left", "Right", "Up", "Down", "Return", "F"};
        s.kind = ScenarioStep::Kind::Key;
        s.text = kKeys[pick(std::size(kKeys))];
        // The back key on the start screen ends the game, and with it the run.
        if ((s.text == "Escape" || s.text == "Back") && engine.activeSceneName() == "Start") s.text = "Space";
    } else {
        static const char* const kLangs[] = {"English", "Russian", "Ukrainian", "German"};
        s.kind = ScenarioStep::Kind::Lang;
        s.text = kLangs[pick(std::size(kLangs))];
    }
    out.push_back(s);
    taken_.push_back(s);
    return out;
}

void Monkey::beforeFrame(eng::Engine& engine) {
    coins_ = Wallet::of(engine).balance();
    Drink* d = engine.findComponent<Drink>();
    hadDrink_ = d != nullptr;
    glassPaid_ = d && d->addedScores;
    things_.clear();
    // Value and paid mark are copied now because the thing may be gone after the frame; check then
    // takes an unpaid thing whose reference is empty as one that may have paid.
    for (Thing* t : engine.findComponents<Thing>()) things_.push_back({eng::Ref<Thing>(t), t->scoresAdded, t->hasPaid()});
    scene_ = engine.activeSceneName();
    popupInitText* dialog = popupInitText::Instance(engine).get();
    dialogOpen_ = dialog && dialog->isOpen();
}

std::optional<std::string> Monkey::check(eng::Engine& engine, const TraceJson* record) {
    if (Drink* d = engine.findComponent<Drink>()) {
        // Written as a negated range so that NaN, which fails both comparisons, is caught too.
        if (!(d->relativeSpace >= 0.f && d->relativeSpace <= 1.f))
            return "relativeSpace " + std::to_string(d->relativeSpace) + " is outside 0..1";
        if (!(d->bandwidth >= 0.f && d->bandwidth <= 1.f))
            return "bandwidth " + std::to_string(d->bandwidth) + " is outside 0..1";
        if (!finite(d->space) || !finite(d->angleVelocity) || !finite(d->object().rotation()) ||
            (d->waterline && !finite(d->waterline->position())))
            return "a drink figure is not a number";
    }
    if (GameUI* ui = GameUI::Instance(engine).get(); ui && ui->ReturnList().size() > 11)
        return "the object stack holds " + std::to_string(ui->ReturnList().size()) + " things";

    // Coins move only by the rules: a paid thing (its value), an emptied glass (1 or 3), a
    // purchase (one price) or a watched video (its reward), possibly several in one frame.
    Wallet& wallet = Wallet::of(engine);
    const double coins = wallet.balance();
    if (!std::isfinite(coins)) return "the balance is not a number";
    if (!near(coins, coins_)) {
        Drink* d = engine.findComponent<Drink>();
        std::vector<double> thingPays;
        for (const Seen& s : things_)
            if (!s.paid && (!s.thing || s.thing->hasPaid())) thingPays.push_back(s.value);
        // 0 stays in the list, so a glass pay is allowed but not demanded.
        std::vector<double> glass{0};
        // A glass may empty in the very frame that leaves the game: its drink is gone by now.
        if ((d && d->addedScores && !glassPaid_) || (!d && hadDrink_ && !glassPaid_))
            glass = {0, wallet.prices().emptiedGlassCThing, wallet.prices().emptiedGlass};
        const Prices& p = wallet.prices();
        const double kSpends[] = {0,         -p.drink,  -p.fruit,  -p.fruitMedium, -p.fruitHard,
                                  -p.glassS, -p.glassM, -p.glassH, p.videoReward};
        const double delta = coins - coins_;
        bool explained = false;
        // Each bit of m says whether one thing paid: for pays of 1 and 3, m = 0 to 3 tries 0, 1, 3
        // and 4. Fifteen things already give 32768 sets, each tried with up to 3 glass pays and 9
        // spends.
        const size_t subsets = thingPays.size() < 16 ? (size_t{1} << thingPays.size()) : 1;
        for (size_t m = 0; m < subsets && !explained; ++m) {
            double paid = 0;
            for (size_t i = 0; i < thingPays.size(); ++i)
                if (m & (size_t{1} << i)) paid += thingPays[i];
            for (double g : glass)
                for (double spend : kSpends) explained = explained || near(delta, paid + g + spend);
        }
        // At the balance's limit an earning is held back; that is a rule too.
        if (!explained && !(std::abs(coins) == Wallet::kMaxBalance))
            return "the balance went from " + GlobalStatsLib::formatCoins(coins_) + " to " +
                   GlobalStatsLib::formatCoins(coins) + ", which no pay, purchase or reward explains";
    }

    // Only a dialog that was open before the frame counts; one first opened in the frame that
    // changes the scene passes.
    if (engine.activeSceneName() != scene_ && dialogOpen_) {
        popupInitText* dialog = popupInitText::Instance(engine).get();
        if (dialog && dialog->isOpen()) return "the offer dialog stayed open from \"" + scene_ + "\" into \"" + engine.activeSceneName() + "\"";
    }
    if (record)
        if (auto bad = notANumber(*record, "")) return "the traced figure " + *bad + " is not a number";
    first_ = false;
    return std::nullopt;
}

std::string Monkey::scenario(double endAt) const {
    TraceJson doc = TraceJson::array();
    auto point = [](eng::Vec2 p) { return TraceJson::array({p.x, p.y}); };
    for (const ScenarioStep& s : taken_) {
        TraceJson j;
        j["at"] = s.at;
        switch (s.kind) {
            case ScenarioStep::Kind::TapName: j["tap"] = s.text; break;
            case ScenarioStep::Kind::TapPoint:
                j["tap"] = point(s.from);
                j["mouse"] = s.mouse;
                break;
            case ScenarioStep::Kind::Drag:
                j["drag"] = {{"from", point(s.from)}, {"to", point(s.to)}, {"seconds", s.seconds}, {"mouse", s.mouse}};
                break;
            case ScenarioStep::Kind::Accel:
                // A non-finite number would be dumped as null and lose which one it was, so it
                // goes out as text.
                j["accel"] = TraceJson::array({scenarioNumber(s.vec.x), scenarioNumber(s.vec.y), scenarioNumber(s.vec.z)});
                break;
            case ScenarioStep::Kind::Shake: j["shake"] = true; break;
            case ScenarioStep::Kind::Key: j["key"] = s.text; break;
            case ScenarioStep::Kind::Lang: j["lang"] = s.text; break;
            default: continue;
        }
        doc.push_back(std::move(j));
    }
    doc.push_back({{"at", endAt}, {"snapshot", "break"}});
    return doc.dump(1);
}

}  // namespace app
