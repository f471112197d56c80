// Plays a scenario's steps into the input layer at their game-clock times, and reports the
// snapshots, screenshots and quit that fall due.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/scenario.h"

namespace eng {
class Engine;
class Input;
}  // namespace eng

namespace app {

class ScenarioRunner {
public:
    /// A tap by name is a finger on the button's centre, put down through the input layer by the
    /// engine's UI system; a button that something covers or a scroll view clips away is not
    /// reachable: the step is logged and skipped.
    explicit ScenarioRunner(std::vector<ScenarioStep> steps);

    /// Adds a step at or after every step so far (random play adds its actions as it goes).
    void append(ScenarioStep step) { steps_.push_back(std::move(step)); }

    /// Queues the input of every step due at the start of this frame (game clock t).
    void beforeFrame(eng::Engine& engine, eng::Input& input);

    struct Due {
        std::vector<std::string> snapshots;
        std::vector<std::string> screenshots;
        bool quit = false;
    };
    /// A screenshot falls due once the coming frame has run.
    bool screenshotDue() const { return !due_.screenshots.empty(); }
    /// What the steps that fell due before this frame ask for once it has run.
    Due takeDue();

    /// The length of this frame when a step gave it (a recorded session), after beforeFrame().
    std::optional<double> frameTime() const { return frameTime_; }
    /// The picture size a step asked for since the last call, if any.
    std::optional<std::pair<int, int>> takeView() { return std::exchange(view_, std::nullopt); }
    /// The seed the scenario's steps give the run, if any.
    std::optional<uint32_t> seed() const;

    const std::vector<ScenarioStep>& steps() const { return steps_; }

    bool done() const { return next_ >= steps_.size() && deferred_.empty() && drags_.empty(); }
    double lastStepTime() const { return steps_.empty() ? 0.0 : steps_.back().at; }

private:
    struct Drag {
        ScenarioStep step;
        double start;
        bool began = false;
    };
    void startStep(const ScenarioStep& s, eng::Engine& engine, eng::Input& input);

    std::vector<ScenarioStep> steps_;
    size_t next_ = 0;
    std::vector<std::function<void()>> deferred_;  // releases, run at the next frame start
    std::vector<Drag> drags_;
    Due due_;
    std::optional<double> frameTime_;
    std::optional<std::pair<int, int>> view_;
};

}  // namespace app
