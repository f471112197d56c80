/*
 * Drives one glass button from its number. Init derives the object name, starting lock, label and
 * price from it, and Unlock then lets the stored entry override that lock. A press hands the
 * number and picture to the glass panel, or passes price, category and an unlock callback to
 * offerLocked. Init has to come first, as the number is 0 until then.
 */
#include "game/shop/glass_button.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/audio/sound_player.h"
#include "game/localisation/fit_text.h"
#include "game/localisation/localization.h"
#include "game/shop/lock_entry.h"
#include "game/shop/locked_offer.h"
#include "game/shop/pop_glass_handler.h"
#include "game/shop/offer_dialog.h"

using GlobalStatsLib::coastType;

// Numbers not listed start unlocked: 7 is locked, 8 is not.
bool glass_button::startsLocked(int numeric) { return std::find(locks.begin(), locks.end(), numeric) != locks.end(); }

std::string glass_button::lockKeyFor(int numeric) { return "glass_" + std::to_string(numeric) + "_itsglassCall"; }

// Pads to two digits, so 3 gives "glass_03", while lockKeyFor gives "glass_3_itsglassCall" without
// padding; the two are not interchangeable. The buffer fits any 32-bit int: 6 characters, at most
// 11 for the number and the terminator make 18.
std::string glass_button::labelKey(int numeric) {
    char key[24];
    std::snprintf(key, sizeof key, "glass_%02d", numeric);
    return key;
}

std::string glass_button::lockKey() const { return lockKeyFor(numeric_); }

// Needs no button object, and goes through peek so that asking does not create an entry.
bool glass_button::lockedNow(const eng::Engine& engine, int numeric) {
    return shop_lock::peek(engine.settings(), lockKeyFor(numeric), startsLocked(numeric));
}

void glass_button::Init(int numeric) {
    numeric_ = numeric;
    isLock = startsLocked(numeric);
    // Has to precede the price() call below, which reads the category. From 9 up the category
    // already set on the component stays.
    if (numeric <= 8) coastType = coastType::glass_s_c;
    object().setName("glass_" + std::to_string(numeric));
    // Needs numeric_ for the key and isLock as the value to store when the glass has no entry yet.
    Unlock();
    if (coastText) coastText->text = GlobalStatsLib::formatCoins(price());
    if (nameText) {
        nameText->text = Localization::inst->GetLabel(labelKey(numeric));
        if (auto* fit = nameText->object().getComponent<FitText>()) fit->shortText = Localization::inst->ShortLabel(labelKey(numeric));
    }
    // Init again (a second call) must not make one press act twice.
    if (!bound_)
        if (auto* b = object().getComponent<eng::Button>()) {
            b->onClick.addListener([this] { press(); });
            // The picture starts decoding as the finger goes down, so the click that follows
            // shows it without the frame waiting for the file.
            b->onPointerDown.addListener([this] { engine().sprites().prefetch(glass_sp); });
            // Set only once a Button was found, so an Init that found none leaves a later one free
            // to bind.
            bound_ = true;
        }
}

void glass_button::Unlock() {
    isLock = shop_lock::readOrCreate(engine().settings(), lockKey(), isLock);
    if (lockObject) lockObject->setActive(isLock);
}

void glass_button::SetUpLockStatus(bool value) {
    shop_lock::store(engine().settings(), lockKey(), value);
    // Reading the entry back updates isLock and the overlay together, so the next press takes the
    // new branch.
    Unlock();
}

void glass_button::press() {
    SoundPlayer::PlayClick();
    if (!isLock) {
        if (PopGlassHandler* panel = PopGlassHandler::inst(engine()).get()) panel->Inst(numeric_, glass_sp);
        return;
    }
    // The offer shown for each category this shop sells. Any other category except none makes
    // offerLocked throw, but only once the balance covers the price.
    static constexpr shop_offer::Tiers kTiers{{{coastType::glass_s_c, popupType::glass_s},
                                               {coastType::glass_m_c, popupType::glass_m},
                                               {coastType::glass_h_c, popupType::glass_h}}};
    shop_offer::offerLocked(engine(), price(), coastType, kTiers, shop_offer::unlocking(*this),
                            {icon ? icon->sprite : eng::Sprite{}, Localization::inst->GetLabel(labelKey(numeric_))});
}

double glass_button::price() const { return Wallet::of(engine()).prices().GetPrceForType(coastType); }
