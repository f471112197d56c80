// The figures the bench runner measures in its own process: the settings store beside a bare
// SQLite upsert, and the bare physics of a Game frame (Box2D, buoyancy, surface solve).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

/// Per-write times in microseconds, of the real store and of the bare upsert, taken in
/// alternating blocks so the machine's drift reaches both.
struct WriteTimes {
    std::vector<double> store;
    std::vector<double> bare;
    std::string error;  // empty when both ran
};
WriteTimes timeSettingsWrites(const std::string& scratchDir, int writes, int block);

/// Per-frame times in microseconds of the bare physics of a Game frame with `things` floating
/// things, after `warmupFrames` frames to settle, at 60 frames a second (0.02 s fixed steps).
std::vector<double> timeBarePhysicsFrames(int things, int warmupFrames, int frames,
                                          const std::function<void()>& between = {});

}  // namespace bench
