/*
 * Puts a full-screen ad card and a bottom banner on two canvases of their own, each built the
 * first time it is shown and afterwards only switched on and off. showOverlay sets what stays
 * fixed for one ad, and updateOverlay then has to run every frame, because the buttons, timer,
 * animation and progress bar are set there. A press on Skip or Close only runs the caller's
 * callback; the card stays up until hideOverlay. setBanner works apart from the overlay and lays
 * the strip out again when its pixel height or the canvas width changes.
 */
#include "platform/ads/test_ad_views.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen_edges.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "platform/os/os.h"

namespace plat::ads {
namespace {

// Above the HUD, the shop and the offer dialog; below toasts, which stay readable over an ad.
constexpr int kOverlayOrder = eng::CanvasLayer::Ads + 10;
// Ten below the overlay, so a full-screen ad covers the banner too.
constexpr int kBannerOrder = eng::CanvasLayer::Ads;
// The banner's words leave this much of its width to the picture and the tag, in UI units.
constexpr float kBannerTextMargin = 360.f;

const eng::Color kCream{1.f, 0.953f, 0.839f, 1.f};
const eng::Color kGold{1.f, 0.843f, 0.369f, 1.f};
const eng::Color kInk{0.235f, 0.09f, 0.02f, 1.f};

// Layout only: the Russian words need smaller type in places.
bool russian() { return systemLanguage() == "Russian"; }

// A text with its "{}" replaced by n.
std::string withNumber(std::string text, int n) {
    // Only the first "{}" is replaced: "Wait {} s" with 5 gives "Wait 5 s". A text without one
    // comes back unchanged.
    if (const std::size_t at = text.find("{}"); at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

using Box = eng::UiPlace;

// Both anchors are the same point, so size is the rect's real size. Places that stretch with their
// parent are written out in full instead, and there the size is added to the stretched one.
Box at(eng::Vec2 anchor, eng::Vec2 position, eng::Vec2 size, eng::Vec2 pivot = {0.5f, 0.5f}) {
    return {anchor, anchor, pivot, position, size};
}

eng::UiRect* place(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Box& b) {
    return eng::UiRect::create(e, name, parent, b);
}

eng::Image* picture(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Box& b,
                    const std::string& sprite, bool takesPointers = false) {
    eng::UiRect* r = place(e, name, parent, b);
    // No sprite: the rect filled with the image's colour.
    auto* img = r->object().addComponent<eng::Image>(sprite.empty() ? eng::Sprite() : e.sprites().get(sprite));
    // Off unless asked for, so decoration doesn't take a press meant for a control.
    img->raycastTarget = takesPointers;
    if (sprite == "ad_pill") {
        // Round ends stay round however long the pill: its caps are kept, scaled to the height.
        img->border = {48.f, 0.f, 48.f, 0.f};
        // The multiplier shrinks the 48-unit caps to half the pill's height: a tag 56 high gets 96
        // / 56 = 1.71, so its caps are 28 wide. The lower bound of 1 keeps a zero height from
        // dividing by zero.
        img->pixelsPerUnitMultiplier = 96.f / std::max(b.size.y, 1.f);
    }
    return img;
}

eng::Text* label(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Box& b, float size,
                 eng::Color color, bool bold = true) {
    eng::UiRect* r = place(e, name, parent, b);
    auto* t = r->object().addComponent<eng::Text>(std::string(), size);
    t->color = color;
    t->bold = bold;
    // Words lie on top of buttons; the press has to reach the button's image below them.
    t->raycastTarget = false;
    return t;
}

// The image is made to take pointers, since it is both the button's look and its touch area.
eng::Button* control(eng::Engine& e, const std::string& name, eng::SceneObject* parent, const Box& b,
                     const std::string& sprite, std::function<void()> onPress) {
    eng::Image* img = picture(e, name, parent, b, sprite, true);
    auto* button = img->object().addComponent<eng::Button>();
    button->setTargetGraphic(img);
    button->onClick.addListener(std::move(onPress));
    return button;
}

}  // namespace

// Builds nothing yet: the canvases come with the first showOverlay and the first setBanner.
TestAdViews::TestAdViews(eng::Engine& engine, std::string bannerCreative, std::function<void()> onSkip,
                         std::function<void()> onClose, TextSource texts)
    : engine_(engine),
      onSkip_(std::move(onSkip)),
      onClose_(std::move(onClose)),
      texts_(std::move(texts)),
      bannerCreative_(std::move(bannerCreative)) {}

std::string TestAdViews::textOf(std::string_view key) const { return texts_ ? texts_(key) : std::string(key); }

TestAdViews::~TestAdViews() {
    // Scene loads leave these canvases alone, so they have to be removed here. The overlay's
    // buttons also hold `this` in their callbacks and must not outlive it.
    if (eng::Canvas* c = overlay_.get()) engine_.destroy(&c->object());
    if (eng::Canvas* c = banner_.get()) engine_.destroy(&c->object());
}

void TestAdViews::buildOverlay() {
    eng::Engine& e = engine_;
    eng::Engine::BuildScope scope(e);
    eng::Canvas* canvas = eng::Canvas::create(e, "AdOverlay", kOverlayOrder);
    canvas->keepToSafeArea = true;  // the close and skip buttons keep clear of a notch
    e.dontDestroyOnLoad(&canvas->object());
    eng::SceneObject* root = &canvas->object();

    // The backdrop takes every pointer: nothing of the game beneath reacts while an ad is up. It
    // covers the whole screen.
    eng::UiRect* veil = place(e, "AdBackdrop", root, {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {}, {}});
    // The canvas keeps to the safe area, but the backdrop has to reach the screen's real edges.
    veil->object().addComponent<eng::ScreenEdges>();
    auto* veilImage = veil->object().addComponent<eng::Image>(e.sprites().get("ad_backdrop"));
    veilImage->raycastTarget = true;

    eng::Image* badge = picture(e, "AdBadge", root, at({0.f, 1.f}, {40.f, -48.f}, {250.f, 96.f}, {0.f, 1.f}), "ad_pill");
    badge->color = kGold;
    label(e, "Label", &badge->object(), at({0.5f, 0.5f}, {0.f, 2.f}, {230.f, 80.f}), 40.f, kInk)->text =
        textOf("ad_badge");

    timer_ = label(e, "AdTimer", root, at({0.5f, 1.f}, {0.f, -200.f}, {1000.f, 90.f}), 50.f, kCream);

    // Skip and Close share the top right corner; updateOverlay shows at most one of them at a
    // time.
    skip_ = control(e, "AdSkip", root, at({1.f, 1.f}, {-40.f, -40.f}, {380.f, 112.f}, {1.f, 1.f}), "ad_pill",
                    [this] { onSkip_(); });
    label(e, "Label", &skip_->object(), at({0.5f, 0.5f}, {0.f, 2.f}, {350.f, 90.f}), russian() ? 38.f : 46.f, kInk)->text =
        textOf("ad_skip");
    close_ = control(e, "AdClose", root, at({1.f, 1.f}, {-40.f, -30.f}, {136.f, 136.f}, {1.f, 1.f}), "ad_close",
                     [this] { onClose_(); });

    // What hangs on the card scales with its breathing. The badge, timer, buttons and caption hang
    // on the root and stay still.
    eng::Image* card = picture(e, "AdCard", root, at({0.5f, 0.5f}, {0.f, -20.f}, {880.f, 1260.f}), "ad_card");
    card_ = card->rect();
    eng::SceneObject* c = &card->object();
    // The sprite is a placeholder until showOverlay sets the creative's. The height of -390 is the
    // rest position that updateOverlay bobs around, so change both together.
    creative_ = picture(e, "AdCreative", c, at({0.5f, 1.f}, {0.f, -390.f}, {600.f, 600.f}), "ad_card");
    headline_ = label(e, "AdHeadline", c, at({0.5f, 0.f}, {0.f, 400.f}, {780.f, 150.f}), 64.f, kCream);
    label(e, "AdTagline", c, at({0.5f, 0.f}, {0.f, 250.f}, {760.f, 120.f}), 40.f, kGold, false)->text =
        textOf("ad_tagline");

    eng::Image* track = picture(e, "AdTrack", c, at({0.5f, 0.f}, {0.f, 120.f}, {720.f, 30.f}), "");
    track->color = {0.f, 0.f, 0.f, 0.45f};
    // Has to match the track's width above. The fill starts at width 0 with its pivot on the left
    // edge, so it grows to the right.
    progressWidth_ = 720.f;
    eng::Image* fill = picture(e, "AdProgress", &track->object(), at({0.f, 0.5f}, {0.f, 0.f}, {0.f, 30.f}, {0.f, 0.5f}), "");
    fill->color = kGold;
    progress_ = fill->rect();

    caption_ = label(e, "AdCaption", root, at({0.5f, 0.f}, {0.f, 70.f}, {1000.f, 70.f}), 34.f, {1.f, 1.f, 1.f, 0.75f}, false);
    overlay_ = canvas;
    // Stays hidden until showOverlay has filled in the words and the picture.
    canvas->object().setActive(false);
}

void TestAdViews::showOverlay(Kind kind, const std::string& creative) {
    if (!overlay_) buildOverlay();
    kind_ = kind;
    if (eng::Image* img = creative_.get()) {
        eng::Sprite s = creative.empty() ? eng::Sprite() : engine_.sprites().get(creative);
        img->sprite = s;
        // Without a valid sprite the picture is hidden and the card shows its words alone.
        img->object().setActive(s.valid());
        img->preserveAspect = true;
    }
    if (eng::Text* h = headline_.get())
        h->text = textOf(kind == Kind::Rewarded ? "ad_headline_rewarded" : "ad_headline_interstitial");
    if (eng::Text* t = caption_.get()) t->text = textOf("ad_caption");
    // A countdown is never negative, so -1 makes the next updateOverlay write the timer even if
    // this ad starts on the second the last one ended on.
    shownSecondsLeft_ = -1;
    overlay_->object().setActive(true);
}

void TestAdViews::updateOverlay(double elapsed, double total, bool closable) {
    if (!overlay_ || !overlay_->object().activeSelf()) return;
    const bool rewarded = kind_ == Kind::Rewarded;
    // A rewarded video offers Skip until it is closable. An interstitial has no button at all
    // until then.
    if (eng::Button* b = skip_.get()) b->object().setActive(rewarded && !closable);
    if (eng::Button* b = close_.get()) b->object().setActive(closable);

    // Rounds up, so 0.8 s left still reads 1 and 0 appears only at the end. The 1e-9 absorbs
    // rounding noise: 5.0000000001 reads 5, not 6.
    const int left = static_cast<int>(std::ceil(std::max(0.0, total - elapsed) - 1e-9));
    // The words change once a second, not every frame.
    if (eng::Text* t = timer_.get(); t && (left != shownSecondsLeft_ || closable != shownClosable_)) {
        shownSecondsLeft_ = left;
        shownClosable_ = closable;
        if (rewarded)
            t->text = closable ? textOf("ad_reward_earned") : withNumber(textOf("ad_reward_in"), left);
        else
            t->text = closable ? textOf("ad_thanks") : withNumber(textOf("ad_close_in"), left);
    }
    // The card breathes and the drink bobs and sways: the creative's animation, on the game clock.
    const float phase = static_cast<float>(elapsed * 2.0 * std::numbers::pi / 1.6);
    // One breath takes 1.6 s. At 0.4 s the sine is 1: the card is at scale 1.015 and the picture
    // 22 units above its rest position.
    if (eng::UiRect* r = card_.get()) {
        const float s = 1.f + 0.015f * std::sin(phase);
        r->object().setLocalScale({s, s});
    }
    if (eng::Image* img = creative_.get()) {
        if (eng::UiRect* r = img->rect()) r->anchoredPosition.y = -390.f + 22.f * std::sin(phase);
        // Half the phase, so one sway lasts two bobs, 3.2 s.
        img->object().setLocalRotation(5.f * std::sin(phase * 0.5f));
    }
    // An interstitial's bar jumps to full once it is closable, whatever the time; a rewarded
    // video's bar follows the clock alone. Three of five seconds give 0.6, a fill 432 units wide.
    const double shown = rewarded ? std::clamp(elapsed / std::max(total, 1e-6), 0.0, 1.0) : (closable ? 1.0 : elapsed / std::max(total, 1e-6));
    if (eng::UiRect* p = progress_.get()) p->sizeDelta.x = progressWidth_ * static_cast<float>(std::clamp(shown, 0.0, 1.0));
}

void TestAdViews::hideOverlay() {
    // The canvas is kept for the next ad.
    if (eng::Canvas* c = overlay_.get()) c->object().setActive(false);
}

void TestAdViews::buildBanner() {
    eng::Engine& e = engine_;
    eng::Engine::BuildScope scope(e);
    eng::Canvas* canvas = eng::Canvas::create(e, "AdBanner", kBannerOrder);
    e.dontDestroyOnLoad(&canvas->object());
    // A strip along the bottom, the screen's full width; its height is set from pixels each frame.
    eng::UiRect* strip = place(e, "BannerStrip", &canvas->object(), {{0.f, 0.f}, {1.f, 0.f}, {0.5f, 0.f}, {}, {0.f, 150.f}});
    auto* img = strip->object().addComponent<eng::Image>(e.sprites().get("ad_banner"));
    img->raycastTarget = true;  // a touch on the banner is the banner's, never a swipe
    // The picture keeps the banner's own proportions; the words fill the rest.
    eng::Image* icon = picture(e, "BannerIcon", &strip->object(), {{0.f, 0.08f}, {0.f, 0.92f}, {0.f, 0.5f}, {24.f, 0.f}, {130.f, 0.f}}, bannerCreative_);
    icon->preserveAspect = true;
    icon->object().setActive(icon->sprite.valid());
    bannerIcon_ = icon->rect();
    eng::Text* words = label(e, "BannerText", &strip->object(),
                             {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {10.f, 0.f}, {-kBannerTextMargin, 0.f}}, 44.f, kCream);
    words->wrap = false;
    words->text = textOf("ad_banner");
    bannerWords_ = words;
    eng::Image* tag = picture(e, "BannerTag", &strip->object(), {{1.f, 0.5f}, {1.f, 0.5f}, {1.f, 0.5f}, {-24.f, 0.f}, {120.f, 56.f}}, "ad_pill");
    tag->color = kGold;
    label(e, "Label", &tag->object(), at({0.5f, 0.5f}, {0.f, 1.f}, {110.f, 50.f}), 28.f, kInk)->text = textOf("ad_banner_tag");
    strip_ = strip;
    banner_ = canvas;
}

void TestAdViews::setBanner(int heightPx) {
    if (heightPx <= 0) {
        // Hiding keeps the last layout, so showing the same size again needs no new one.
        if (eng::Canvas* c = banner_.get()) c->object().setActive(false);
        return;
    }
    if (!banner_) buildBanner();
    eng::Canvas* c = banner_.get();
    if (!c) return;
    if (!c->object().activeSelf()) c->object().setActive(true);
    // Converts pixels to UI units: 300 px at a scale of 2 make a strip 150 high. The lower bound
    // guards the division.
    const float scale = std::max(c->scaleFactor(), 1e-3f);
    const float h = static_cast<float>(heightPx) / scale;
    // Skips measuring the words while nothing has changed. The width counts too, because the room
    // for the words depends on it.
    if (heightPx == bannerHeightPx_ && c->size().x == bannerWidth_) return;
    bannerHeightPx_ = heightPx;
    bannerWidth_ = c->size().x;
    if (eng::UiRect* r = strip_.get()) r->sizeDelta.y = h;
    // The icon's box is 84% of the strip's height, so this makes it square.
    if (eng::UiRect* r = bannerIcon_.get()) r->sizeDelta.x = h * 0.84f;
    if (eng::Text* t = bannerWords_.get()) {
        // One line: the words shrink until they fit beside the picture and the tag; at the UI's
        // smallest text size they take a second line instead.
        t->fontSize = std::clamp(h * 0.26f, 16.f, 48.f);
        // An earlier layout may have left wrapping on.
        t->wrap = false;
        const float room = bannerWidth_ - kBannerTextMargin;
        // With h = 150 the size starts at 39; words 900 wide in a room of 720 shrink to 31.2. On a
        // very narrow canvas the room is negative, and w > 0 then keeps empty words from dividing
        // by zero.
        if (const float w = t->naturalWidth(); w > room && w > 0.f) t->fontSize = std::max(12.f, t->fontSize * room / w);
        t->wrap = t->naturalWidth() > room;
    }
}

}  // namespace plat::ads
