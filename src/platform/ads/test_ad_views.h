// What the test ad service puts on screen, built with the engine's UI toolkit on canvases that
// survive scene loads: the full-screen card of a rewarded video or an interstitial (above
// everything but toasts) and the banner strip along the bottom.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/ref.h"

namespace eng {
class Button;
class Canvas;
class Engine;
class Image;
class Text;
class UiRect;
}  // namespace eng

namespace plat::ads {

class TestAdViews {
public:
    enum class Kind { Rewarded, Interstitial };
    /// The text a player reads under a key (the game's string table, handed in by the app); "{}"
    /// in a text stands for a number. None given: the keys themselves are shown.
    using TextSource = std::function<std::string(std::string_view key)>;

    /// onSkip and onClose run when the overlay's AdSkip and AdClose buttons are pressed; the
    /// banner shows bannerCreative (a sprite name; empty: words only).
    TestAdViews(eng::Engine& engine, std::string bannerCreative, std::function<void()> onSkip,
                std::function<void()> onClose, TextSource texts = {});
    ~TestAdViews();
    TestAdViews(const TestAdViews&) = delete;
    TestAdViews& operator=(const TestAdViews&) = delete;

    /// Puts the card of a creative (a sprite name) on screen, with Skip for a rewarded video.
    void showOverlay(Kind kind, const std::string& creative);
    /// Advances the card: `elapsed` of `total` seconds; `closable` swaps Skip for Close.
    void updateOverlay(double elapsed, double total, bool closable);
    void hideOverlay();

    /// Shows the banner strip, `heightPx` pixels tall, or hides it (heightPx <= 0).
    void setBanner(int heightPx);

private:
    void buildOverlay();
    void buildBanner();
    std::string textOf(std::string_view key) const;

    eng::Engine& engine_;
    std::function<void()> onSkip_, onClose_;
    TextSource texts_;
    Kind kind_ = Kind::Rewarded;

    eng::Ref<eng::Canvas> overlay_;
    eng::Ref<eng::UiRect> card_;
    eng::Ref<eng::Image> creative_;
    eng::Ref<eng::UiRect> progress_;
    eng::Ref<eng::Text> timer_;
    eng::Ref<eng::Text> caption_;
    eng::Ref<eng::Text> headline_;
    eng::Ref<eng::Button> skip_;
    eng::Ref<eng::Button> close_;
    float progressWidth_ = 0.f;
    int shownSecondsLeft_ = -1;
    bool shownClosable_ = false;

    std::string bannerCreative_;
    eng::Ref<eng::UiRect> bannerIcon_;
    eng::Ref<eng::Text> bannerWords_;
    int bannerHeightPx_ = 0;
    float bannerWidth_ = 0.f;

    eng::Ref<eng::Canvas> banner_;
    eng::Ref<eng::UiRect> strip_;
};

}  // namespace plat::ads
