// The rewarded-video advertising service as the game sees it: initialise once, ask whether a
// placement can show a video now, and show it with one result callback. The desktop form is the
// test ad service (test_ad_service.h); a phone build puts the network's SDK behind the same calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {
class Engine;
}

namespace plat::ads {

/// How a shown video ended, in the service's order.
enum class ShowResult : int32_t { Failed = 0, Skipped = 1, Finished = 2 };

/// "failed", "skipped" or "finished".
const char* showResultName(ShowResult r);

/// What a show request carries: the callback that receives the result, exactly once.
struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

/// A placement id; nullopt asks for the service's default placement.
using PlacementId = std::optional<std::string>;

class RewardedVideoService {
public:
    virtual ~RewardedVideoService() = default;
    /// Prepares the service; only the first call of a process counts.
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    /// True when a video of that placement can be shown now.
    virtual bool isReady(const PlacementId& placementId) = 0;
    /// Shows a video; afterwards the callback runs once, on the main thread, never from inside
    /// this call.
    virtual void show(const PlacementId& placementId, ShowOptions options) = 0;
};

/// The service that serves this engine, or nullptr when it runs without one.
RewardedVideoService* rewardedVideoService(const eng::Engine& engine);

}  // namespace plat::ads
