/*
 * Fills a panel with its heading and licence notices when it starts, and hides it on closing.
 * onStart reads the system language and builds both texts for it, setting localised sentences
 * around a fixed list of names. Closing keeps the object and its texts, so the panel can be shown
 * again as it was.
 */
#include "game/shop/licence_panel.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/sound_controller.h"
#include "game/localisation/localization.h"
#include "platform/os/os.h"

namespace {

// The caller chooses the language, so Title and Notices can be built in either one whatever the
// device uses.
const std::string& pick(std::string_view key, bool russian) {
    const Localization::StrFormat& f = Localization::inst->Entry(key);
    return russian ? f.RuBody : f.EngBody;
}

}  // namespace

std::string LicencePanel::Title(bool russian) { return pick("licences_title", russian); }

std::string LicencePanel::Notices(bool russian) {
    // The library and licence names stay as their authors spell them in every language; the list is
    // dist/libraries.txt's (tests/install/check.sh licences compares them).
    std::string s = pick("licences_intro", russian) + "\n\n";
    s += "SDL2 — zlib License\n"
         "SDL2_mixer — zlib License\n"
         "SDL2_ttf — zlib License\n"
         "SDL2_image — zlib License\n"
         "Box2D — MIT License\n"
         "SQLite — Public Domain\n"
         "nlohmann/json — MIT License\n"
         "Fontconfig — MIT-style License\n"
         "libpng — libpng License\n"
         "libvorbis — BSD 3-Clause License\n"
         "libogg — BSD 3-Clause License\n"
         "libv4l — LGPL 2.1 or later\n"
         "DejaVu Fonts — DejaVu Fonts License\n\n";
    s += pick("licences_test_only", russian) + "\n";
    s += "GoogleTest — BSD 3-Clause License\n\n";
    s += pick("licences_art", russian);
    return s;
}

// The close button and the back key both come here, so both sound the click. Hiding the object is
// what makes the back key's activeSelf() test pass on to the next open thing.
void LicencePanel::Close() {
    playClick(engine());
    object().setActive(false);
}

void LicencePanel::onStart() {
    // Any system language other than exactly "Russian" gets the English texts.
    const bool ru = plat::systemLanguage() == "Russian";
    if (title) title->text = Title(ru);
    if (body) body->text = Notices(ru);
    if (closeButton) closeButton->onClick.addListener([this] { Close(); });
}
