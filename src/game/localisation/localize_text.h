// A scene label's Russian text, put in place of its English one on a Russian device.
#pragma once

#include <string>

#include "engine/core/component.h"

/// On a scene object that bears a UI text. When created, and only then, a device whose language
/// is exactly "Russian" gets `text_ru` on the label; every other language keeps the label's own
/// (English) text. Add it after the label's text component.
class LocalizeText : public eng::Component {
public:
    /// The label's Russian text, set with the scene.
    std::string text_ru;

protected:
    void onCreated() override;
};
