#include "scenes/start_scene.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "game/ads/ad_controller.h"
#include "game/audio/music_toggle.h"
#include "game/audio/sound_mute_toggle.h"
#include "game/audio/sound_controller.h"
#include "game/localisation/localization.h"
#include "game/menus/randomizer_image.h"
#include "game/menus/start_ui.h"
#include "platform/os/os.h"
#include "scenes/catalogue.h"
#include "scenes/data_file.h"
#include "scenes/menu_motion.h"
#include "scenes/ui_build.h"
#include "scenes/scenes.h"

namespace scenes {
namespace {

// The backdrop's sunburst, where the logo goes, and the clear column below it (1080×1920, y down).
constexpr float kLogoCentreY = 430.f;
// World units per reference unit for a main camera of orthographic size 5 over 1920 units.
constexpr float kWorldPerUnit = 10.f / 1920.f;

const eng::Color kLabel = ui::hex("#5A2E00");

// On a screen of another shape than 9:16 the backdrop covers it at a larger scale, so its sunburst
// moves off the reference place: the logo, the drink and the buttons follow the sunburst, at their
// own size, and the main camera keeps one world unit to kWorldPerUnit reference units, so the
// drink stays between the logo and the buttons.
class FollowTheSunburst : public eng::Component {
public:
    struct Item {
        eng::Ref<eng::UiRect> rect;
        float y = 0.f;  // its place on a 9:16 screen
    };
    std::vector<Item> items;
    eng::Ref<eng::SceneObject> drink;
    float drinkY = 0.f;

protected:
    void onFrame() override {
        const eng::Canvas* canvas = items.empty() || !items.front().rect.get() ? nullptr : items.front().rect->canvas();
        if (!canvas) return;
        // The whole screen in reference units (the backdrop covers it), and the part of it above
        // the canvas, which keeps clear of a notch.
        const float scale = canvas->scaleFactor();
        const eng::Vec2 screen = eng::Canvas::screenSize(engine());
        const eng::Vec2 full{screen.x / scale, screen.y / scale};
        const float above = full.y - canvas->origin().y - canvas->size().y;
        const float cover = std::max(full.x / 1080.f, full.y / 1920.f);
        // The column hangs from the canvas's top; the sunburst sits above the covering backdrop's middle.
        const float lift = (960.f - kLogoCentreY) * cover - (full.y * 0.5f - above - kLogoCentreY);
        for (Item& i : items)
            if (eng::UiRect* r = i.rect.get(); r && r->anchoredPosition.y != i.y + lift) r->anchoredPosition.y = i.y + lift;
        if (eng::Camera* cam = eng::Camera::main(engine())) {
            const float ortho = 0.5f * full.y * kWorldPerUnit;
            if (cam->orthographicSize != ortho) cam->orthographicSize = ortho;
            // The screen's middle is the world's origin; the drink keeps its place in the column.
            const float y = drinkY + (full.y * 0.5f - above - 960.f + lift) * kWorldPerUnit;
            if (eng::SceneObject* d = drink.get(); d && d->position().y != y) d->setPosition({d->position().x, y, d->position().z});
        }
    }
};

// A wide button with an icon at the left of its face and a label in the rest of it.
eng::Button* wideButton(eng::Engine& e, const std::string& name, eng::SceneObject* parent, float centreFromTop,
                        eng::Vec2 size, const std::string& icon, const std::string& label, float fontSize,
                        eng::Text** labelOut) {
    using namespace ui;
    eng::Button* b = button(e, name, parent, at({0.5f, 1.f}, {0.f, -centreFromTop}, size), "ui_button_wide");
    // ui_button_wide's face runs x 14–626, y 10–166 of 640×200: its middle is 12 units above the centre.
    const float k = size.x / 640.f;
    const float faceMidY = (100.f - 88.f) * k;
    const float iconSize = 104.f * k;
    eng::Image* glyph =
        image(e, "Icon", &b->object(), at({0.f, 0.5f}, {44.f * k + iconSize * 0.5f, faceMidY}, {iconSize, iconSize}), icon);
    // The play and arrow glyphs are cream, which vanishes on the orange face; the others are coloured.
    if (icon == "ui_icon_play") glyph->color = kLabel;
    const float textLeft = 44.f * k + iconSize + 12.f * k;
    const float textRight = 626.f * k - 14.f * k;
    // One line, shrinking to fit; at the smallest size a long label takes a second line.
    eng::Text* t = fittedText(e, "Label", &b->object(),
                              at({0.f, 0.5f}, {(textLeft + textRight) * 0.5f, faceMidY}, {textRight - textLeft, 140.f * k}),
                              label, fontSize, kLabel, true, eng::HorizontalAlign::Center, true);
    if (labelOut) *labelOut = t;
    return b;
}

}  // namespace

std::string configString(const std::string& key, const std::string& fallback) {
    const nlohmann::json& cfg = config();
    auto it = cfg.find(key);
    if (it == cfg.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

std::map<std::string, std::string> configStringMap(const std::string& key) {
    std::map<std::string, std::string> out;
    const nlohmann::json& cfg = config();
    if (auto it = cfg.find(key); it != cfg.end() && it->is_object())
        for (const auto& [k, v] : it->items())
            if (v.is_string()) out[k] = v.get<std::string>();
    return out;
}

void buildStartScene(eng::Engine& e) {
    using namespace ui;

    eng::Canvas* back = eng::Canvas::create(e, "Background", eng::CanvasLayer::Background);
    backdrop(e, &back->object(), backdropPicture("Start"));
    addBubbles(e, &back->object());

    eng::SceneObject* camObj = e.createObject("Main Camera");
    camObj->setPosition({0.f, 0.f, -10.f});
    auto* cam = camObj->addComponent<eng::Camera>();
    cam->isMain = true;
    cam->orthographicSize = 5.f;
    cam->clearMode = eng::Camera::ClearMode::Nothing;

    // One drink, picked afresh each visit, stands between the logo and the buttons.
    eng::SceneObject* drinkObj = e.createObject("RandomDrink");
    drinkObj->setPosition({0.f, (960.f - 745.f) * kWorldPerUnit, 0.f});
    auto* renderer = drinkObj->addComponent<eng::SpriteRenderer>();
    renderer->drawMode = eng::SpriteRenderer::DrawMode::Sized;
    renderer->size = {290.f * kWorldPerUnit, 290.f * kWorldPerUnit};
    auto* randomizer = drinkObj->addComponent<RandomizerImage>();
    for (const DrinkEntry& d : catalogue().drinks) {
        char name[24];
        std::snprintf(name, sizeof name, "drinkicon_%02d", d.index);
        if (eng::Sprite s = e.sprites().get(name); s.valid()) randomizer->spList.push_back(s);
    }

    eng::Canvas* canvas = eng::Canvas::create(e, "Canvas", eng::CanvasLayer::Hud);
    canvas->keepToSafeArea = true;
    eng::SceneObject* root = &canvas->object();
    // ui_logo's artwork spans x 39–994, y 55–347 of 1024×384; centre that on the sunburst.
    const float logoW = 900.f, logoK = logoW / 1024.f;
    image(e, "Logo", root,
          at({0.5f, 1.f}, {(512.f - 516.5f) * logoK, -kLogoCentreY - (201.f - 192.f) * logoK}, {logoW, 384.f * logoK}),
          "ui_logo");

    auto* start = root->addComponent<StartUI>();
    start->playButton = wideButton(e, "playButton", root, 1030.f, {580.f, 181.f}, "ui_icon_play",
                                   Localization::inst->GetLabel("start_play"), 64.f, nullptr);
    // The three lower buttons are wide enough for the longest word of their Russian labels (the
    // second of the privacy policy's) on a line of its own at the smallest text size.
    const eng::Vec2 lower{600.f, 187.f};
    start->moreGamesButton = wideButton(e, "moreGamesButton", root, 1225.f, lower, "ui_icon_more",
                                        Localization::inst->GetLabel("start_more_games"), 44.f, nullptr);
    // The two labels that StartUI translates keep their English texts here.
    start->LicensButton =
        wideButton(e, "LicensButton", root, 1400.f, lower, "ui_icon_licence",
                   Localization::inst->Entry("start_licence").EngBody, 44.f, nullptr);
    start->policyButton = wideButton(e, "policyButton", root, 1575.f, lower, "ui_icon_privacy",
                                     Localization::inst->Entry("start_privacy").EngBody, 44.f, &start->PoliceText);
    // StartUI puts the Russian words in; the label fits them as they come.
    start->moreGamesUrl = configString("moreGamesUrl", StartUI::kMoreGamesLink);
    // A store link that this device cannot open says so on its button instead of doing nothing.
    plat::setStoreWebLinks(configStringMap("storeWebLinks"));
    if (!plat::deviceLink(start->moreGamesUrl))
        if (auto* label = start->moreGamesButton->object().getComponentInChildren<eng::Text>(true))
            label->text = Localization::inst->GetLabel("start_more_games_unavailable");

    // The music toggle in the top-right corner starts and stops the calm background loop; beside
    // it, the all-sound toggle silences everything and is remembered.
    eng::Button* music = iconButton(e, "SoundButton", root, at({1.f, 1.f}, {-40.f, -40.f}, {150.f, 150.f}, {1.f, 1.f}),
                                    "ui_icon_music_off");
    auto* toggle = music->object().addComponent<soumdMuteButton>();
    toggle->img = music->object().find("Icon")->getComponent<eng::Image>();
    toggle->mute = e.sprites().get("ui_icon_music_off");
    toggle->notMute = e.sprites().get("ui_icon_music_on");
    eng::Button* all = iconButton(e, "MuteButton", root, at({1.f, 1.f}, {-210.f, -40.f}, {150.f, 150.f}, {1.f, 1.f}),
                                  "ui_icon_sound_on");
    auto* mute = all->object().addComponent<SoundMuteToggle>();
    mute->img = all->object().find("Icon")->getComponent<eng::Image>();
    mute->muted = e.sprites().get("ui_icon_sound_off");
    mute->sounding = e.sprites().get("ui_icon_sound_on");
    start->privacyPolicyUrl = configString("privacyPolicyUrl", "");

    // Every piece of the middle column, but not the corner toggles, which keep to their corner.
    auto* follow = root->addComponent<FollowTheSunburst>();
    for (eng::SceneObject* o : {root->find("Logo"), &start->playButton->object(), &start->moreGamesButton->object(),
                                &start->LicensButton->object(), &start->policyButton->object()})
        if (auto* r = o ? o->getComponent<eng::UiRect>() : nullptr) follow->items.push_back({r, r->anchoredPosition.y});
    follow->drink = drinkObj;
    follow->drinkY = drinkObj->position().y;

    easeIn({start->playButton, start->moreGamesButton, start->LicensButton, start->policyButton, music, all});
}

}  // namespace scenes
