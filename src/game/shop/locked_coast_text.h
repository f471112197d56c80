// A price label that shows the price of one category once, when it starts.
#pragma once

#include "engine/core/component.h"
#include "game/wallet/wallet.h"

class LockedCoastText : public eng::Component {
public:
    /// The category whose price the label shows.
    GlobalStatsLib::coastType ThisType = GlobalStatsLib::coastType::fruit;

protected:
    void onStart() override;
};
