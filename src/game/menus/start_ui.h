// Runs the "Start" scene: play, more games, licence and privacy policy, and the back key that quits.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

class StartUI : public eng::Component {
public:
    /// The store search for the publisher's other apps.
    static constexpr const char* kMoreGamesLink = "market://search?q=pub:Trellmoor";

    // Set in the scene.
    eng::Button* playButton = nullptr;
    eng::Button* moreGamesButton = nullptr;
    eng::Button* policyButton = nullptr;
    eng::Text* PoliceText = nullptr;
    /// The licence button; its label is the first text on its object or below it.
    eng::Button* LicensButton = nullptr;

    /// Where the more-games button leads.
    std::string moreGamesUrl = kMoreGamesLink;
    /// The privacy-policy document's address (the "privacyPolicyUrl" setting).
    std::string privacyPolicyUrl;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void click();
};
