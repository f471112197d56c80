#include "game/shop/inst_fruit_button.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/my_utils.h"
#include "game/audio/sound_player.h"
#include "game/shop/lock_entry.h"
#include "game/shop/pop_fruit_handdler.h"
#include "game/shop/popup_init_text.h"

using GlobalStatsLib::coastType;
using GlobalStatsLib::GlobalStats;

std::string InstFruitButton::lockKey() const { return object().name() + "_itsfruitCall"; }

void InstFruitButton::onStart() {
    Unlock();
    if (coastText) coastText->text = GlobalStatsLib::formatCoins(price());
    if (auto* b = object().getComponent<eng::Button>()) b->onClick.addListener([this] { press(); });
}

void InstFruitButton::Unlock() {
    isLock = shop_lock::readOrCreate(lockKey(), isLock);
    if (lockObject) lockObject->setActive(isLock);
}

void InstFruitButton::SetUpLockStatus(bool value) {
    shop_lock::store(lockKey(), value);
    Unlock();
}

void InstFruitButton::press() {
    SoundPlayer::PlayClick();
    if (!isLock) {
        popFruitHanddler* panel = popFruitHanddler::inst.get();
        if (!panel) return;
        if (InstObjects.empty()) {
            eng::logLine("shop: additive button " + object().name() + " has nothing to drop");
            return;
        }
        panel->Inst(MyUtils::RandomElement(engine().random(), InstObjects), TipeAddingScores::one, stockScores, isIce);
        return;
    }
    popupInitText* dialog = popupInitText::Instance.get();
    if (GlobalStats::Scores - price() >= 0) {
        switch (coastType) {
            case coastType::fruit:
                if (dialog) dialog->Init(popupType::game_bay);
                break;
            case coastType::fruitMedium:
                if (dialog) dialog->Init(popupType::game_bay_m);
                break;
            case coastType::fruitHard:
                if (dialog) dialog->Init(popupType::game_bay_h);
                break;
            case coastType::none: break;
            default: throw std::out_of_range("coastType");
        }
        if (dialog) dialog->gameInit(this);
        return;
    }
    if (dialog) dialog->Init(popupType::main_need);
}
