// The licence panel the offer dialog opens over the start screen: the notices of the libraries
// the game is built on and a control that closes the panel.
#pragma once

#include <string>

#include "engine/core/component.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

class LicencePanel : public eng::Component {
public:
    // Set in the scene.
    eng::Text* title = nullptr;
    eng::Text* body = nullptr;
    eng::Button* closeButton = nullptr;

    /// The panel's heading in the device language.
    static std::string Title(bool russian);
    /// One notice per library: its name and the licence it is under.
    static std::string Notices(bool russian);

    /// Plays "click" and hides the panel.
    void Close();

protected:
    void onStart() override;
};
