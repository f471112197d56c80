// What one run of the game keeps across its scenes, held by the engine that runs it.
#pragma once

#include <cstdint>

#include "engine/core/engine.h"

enum class Swipe : int32_t { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

/// The run's state that outlives scenes; one per engine (`GameRun::of`), never class-wide.
struct GameRun {
    /// The chosen drink's number, counted from 0 (the design's `Game.itemIndex`).
    int32_t itemIndex = 0;
    /// The direction the swipe detector published last.
    Swipe swipeDirection = Swipe::None;

    /// The run of the game on `engine`.
    static GameRun& of(const eng::Engine& engine) { return engine.held<GameRun>(); }
};
