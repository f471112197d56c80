/*
 * Fills the licence panel when it starts and hides it when its close button is pressed. The device
 * language is read once, in onStart, and passed on to Title and Notices, which depend on nothing
 * but that flag. Fields left null in the scene are skipped.
 */
#include "game/menus/licence_panel.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/sound_controller.h"
#include "platform/os/os.h"

std::string LicencePanel::Title(bool russian) { return russian ? "Лицензии" : "Licences"; }

std::string LicencePanel::Notices(bool russian) {
    // The library and licence names stay as their authors spell them in every language.
    std::string s = russian ? "Quaffora построена на этих библиотеках; каждая распространяется на своих условиях:\n\n"
                            : "Quaffora is built on these libraries, each under its own licence:\n\n";
    // These literals join into one string; its closing double line break leaves a blank line
    // before the testing section.
    s += "SDL2 — zlib License\n"
         "SDL2_mixer — zlib License\n"
         "SDL2_ttf — zlib License\n"
         "SDL2_image — zlib License\n"
         "Box2D — MIT License\n"
         "SQLite — Public Domain\n"
         "nlohmann/json — MIT License\n"
         "Fontconfig — MIT-style License\n"
         "DejaVu Fonts — DejaVu Fonts License\n\n";
    s += russian ? "Только для тестов, не входит в игру:\n" : "Used for testing only, not part of the game:\n";
    s += "GoogleTest — BSD 3-Clause License\n\n";
    s += russian ? "Рисунки и звуки созданы для этой игры." : "The art and sounds were made for this game.";
    return s;
}

void LicencePanel::Close() {
    playClick();
    // The panel is only switched off, not destroyed, so its texts and the close listener remain
    // for the next showing.
    object().setActive(false);
}

void LicencePanel::onStart() {
    // Only the exact name "Russian" selects the Russian texts; "Ukrainian" gets the English ones.
    const bool ru = plat::systemLanguage() == "Russian";
    if (title) title->text = Title(ru);
    if (body) body->text = Notices(ru);
    if (closeButton) closeButton->onClick.addListener([this] { Close(); });
}
