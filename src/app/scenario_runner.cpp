/*
 * Plays parsed scenario steps against the game by queueing input as the clock reaches them. Each
 * beforeFrame call first sends the releases left by the call before, then starts the steps that
 * are due, then moves the running drags on. A press and its release thus fall in different calls,
 * so the game can see the key or button held. What the runner cannot do through input, such as
 * snapshots, screenshots and quitting, gathers in due_ until takeDue hands it over.
 */
#include "app/scenario_runner.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "platform/ads/test_ad_service.h"
#include "platform/os/os.h"

namespace app {
namespace {

// The parser let only known names through.
eng::Key keyByName(const std::string& n) { return keyFromName(n).value_or(eng::Key::Return); }

// The finger a scenario uses; the mouse path uses the left button.
constexpr int kFinger = 0;

// Used for taps and drags, which have one fixed finger or the left button. Recorded Pointer steps
// bypass it because they carry their own id.
void pointer(eng::Input& input, bool mouse, eng::TouchPhase phase, eng::Vec2 px) {
    if (mouse) {
        if (phase == eng::TouchPhase::Began)
            input.queueMouseButton(0, true, px);
        else if (phase == eng::TouchPhase::Ended)
            input.queueMouseButton(0, false, px);
        else
            input.queueMouseMove(px);
    } else {
        input.queueTouch(kFinger, phase, px);
    }
}

}  // namespace

// The steps must be sorted by time, as parseScenario leaves them; an early step behind a late one
// would wait for it.
ScenarioRunner::ScenarioRunner(std::vector<ScenarioStep> steps) : steps_(std::move(steps)) {}

// Most steps finish here. Key presses and taps leave their release in deferred_, and a drag goes
// to drags_. The deferred lambdas hold engine and input by reference, so both must live until the
// next beforeFrame.
void ScenarioRunner::startStep(const ScenarioStep& s, eng::Engine& engine, eng::Input& input) {
    using K = ScenarioStep::Kind;
    switch (s.kind) {
        case K::Accel: input.setAccelerationOverride(s.vec); break;
        case K::Shake:
            // Along z, which the tilt ignores, so a shake never turns the glass.
            input.queueJolt({0.f, 0.f, 3.f});
            break;
        case K::Key: {
            // Handled before keyByName, which knows no such key and would fall back to Return.
            // Shift goes down first and comes up last, so it is held for the whole press of Tab.
            if (s.text == "Shift+Tab") {
                input.queueKey(eng::Key::Shift, true);
                input.queueKey(eng::Key::Tab, true);
                deferred_.push_back([&input] {
                    input.queueKey(eng::Key::Tab, false);
                    input.queueKey(eng::Key::Shift, false);
                });
                break;
            }
            const eng::Key k = keyByName(s.text);
            input.queueKey(k, true);
            deferred_.push_back([&input, k] { input.queueKey(k, false); });
            break;
        }
        case K::TapPoint: {
            pointer(input, s.mouse, eng::TouchPhase::Began, s.from);
            const bool mouse = s.mouse;
            const eng::Vec2 p = s.from;
            deferred_.push_back([&input, mouse, p] { pointer(input, mouse, eng::TouchPhase::Ended, p); });
            break;
        }
        case K::Permission:
        case K::TapName: {
            // A permission is answered with a tap on the consent dialog's button, as a player would.
            const bool answer = s.kind == K::Permission;
            // "grant" becomes PermissionDialog/Veil/Panel/Allow, so renaming those UI nodes breaks
            // permission steps.
            const std::string name =
                !answer ? s.text : std::string("PermissionDialog/Veil/Panel/") + (s.text == "grant" ? "Allow" : "Deny");
            using Tap = eng::UiSystem::TapResult;
            eng::UiSystem* ui = engine.ui();
            const Tap result = ui ? ui->tap(engine, name, true) : Tap::NoButton;
            const std::string when = " at " + std::to_string(s.at) + " s";
            if (result == Tap::NotReachable) {
                eng::logLine("scenario: button '" + name + "' not reachable" + when);
                break;
            }
            if (result != Tap::Tapped) {
                eng::logLine(answer ? "scenario: no permission question to " + s.text + when
                                    : "scenario: no active button '" + s.text + "' to tap" + when);
                break;
            }
            // The UI system is fetched again because the dialog or scene may have changed by the
            // next call.
            deferred_.push_back([&engine, name] {
                eng::UiSystem* u = engine.ui();
                if (!u || !u->tapButton(engine, name, false)) eng::logLine("scenario: button '" + name + "' went away before its release");
            });
            break;
        }
        case K::Wheel:
            // The move is queued first so that the pointer is at the step's point when the notches
            // arrive.
            input.queueMouseMove(s.from);
            input.queueWheel({s.vec.x, s.vec.y});
            break;
        // The start is the current game time, not the step's own, so a drag begun late still takes
        // its full length.
        case K::Drag: drags_.push_back({s, engine.time().time, false}); break;
        case K::KeyDown:
        case K::KeyUp: input.queueKey(keyByName(s.text), s.kind == K::KeyDown); break;
        case K::Pointer:
            if (!s.mouse)
                input.queueTouch(s.id, s.phase, s.from);
            else if (s.phase == eng::TouchPhase::Moved)
                input.queueMouseMove(s.from);
            else
                input.queueMouseButton(s.id, s.phase == eng::TouchPhase::Began, s.from);
            break;
        case K::FrameTime: frameTime_ = s.number; break;
        case K::View: view_ = {s.size[0], s.size[1]}; break;
        case K::Seed: break;  // the app seeds the run before its first frame
        case K::Lang: plat::setSystemLanguageOverride(s.text); break;
        case K::Snapshot: due_.snapshots.push_back(s.text); break;
        case K::Screenshot: due_.screenshots.push_back(s.text); break;
        case K::Quit: due_.quit = true; break;
        case K::Ads:
            // The network's behaviour from now on, as the lang step sets the device's language.
            if (auto* service = engine.system<plat::ads::TestAdService>()) {
                // Works on a copy and hands it back only if the settings applied, so a refused
                // step leaves the service as it was.
                plat::ads::TestAdSettings s2 = service->settings();
                std::string error;
                if (plat::ads::applyTestAdSettings(nlohmann::json::parse(s.text), s2, error))
                    service->setSettings(std::move(s2));
            }
            break;
    }
}

void ScenarioRunner::beforeFrame(eng::Engine& engine, eng::Input& input) {
    std::vector<std::function<void()>> releases;
    // Swapped out so that releases added by the steps below wait for the next call.
    releases.swap(deferred_);
    for (auto& r : releases) r();

    // Cleared before the steps run, so a recorded frame length holds for one frame only.
    frameTime_.reset();
    // The small margin below covers rounding: ten additions of 0.1 give 0.9999999999999999, and a
    // step at 1 s should still start then.
    const double t = engine.time().time;
    while (next_ < steps_.size() && steps_[next_].at <= t + 1e-9) startStep(steps_[next_++], engine, input);

    for (auto& d : drags_) {
        const double elapsed = t - d.start;
        // The floor avoids dividing by zero for a drag of 0 s. With 0.2 s and 0.05 s elapsed, f is
        // 0.25, so a drag from x 0 to x 100 is at 25.
        const double len = std::max(d.step.seconds, 1e-6);
        const float f = static_cast<float>(std::clamp(elapsed / len, 0.0, 1.0));
        const eng::Vec2 p = d.step.from + (d.step.to - d.step.from) * f;
        // The first call only presses, even if the time is already up, so the end comes in a later
        // call.
        if (!d.began) {
            pointer(input, d.step.mouse, eng::TouchPhase::Began, d.step.from);
            d.began = true;
        } else if (f < 1.f) {
            pointer(input, d.step.mouse, eng::TouchPhase::Moved, p);
        } else {
            // Moves to the exact end before letting go, so the last stretch still counts as
            // movement.
            pointer(input, d.step.mouse, eng::TouchPhase::Moved, d.step.to);
            pointer(input, d.step.mouse, eng::TouchPhase::Ended, d.step.to);
            d.step.seconds = -1;  // finished
        }
    }
    // Erased after the loop, since removing an entry inside it would invalidate its iterators.
    drags_.erase(std::remove_if(drags_.begin(), drags_.end(), [](const Drag& d) { return d.step.seconds < 0; }), drags_.end());
}

// With several seed steps the first one counts. The cast loses nothing because the parser allowed
// only whole numbers in the uint32_t range.
std::optional<uint32_t> ScenarioRunner::seed() const {
    for (const ScenarioStep& s : steps_)
        if (s.kind == ScenarioStep::Kind::Seed) return static_cast<uint32_t>(s.number);
    return std::nullopt;
}

// Swaps in a fresh Due, so each request is handed out once.
ScenarioRunner::Due ScenarioRunner::takeDue() {
    Due out;
    std::swap(out, due_);
    return out;
}

}  // namespace app
