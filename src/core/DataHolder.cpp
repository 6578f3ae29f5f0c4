/*
 * Holds the session's shared state, fills part of it from the settings and the secret store at
 * start-up, and writes the practice record and the password back. loadStoredSettings runs after
 * the stores are open and also sets AudioManager's switches and volumes, so sounds asked for
 * earlier stay silent. The practice record is a plain value saved as one group, while the online
 * records sit behind their own locks and are not loaded here.
 */
#include "core/DataHolder.h"

#include "core/AudioManager.h"
#include "core/LanguageManager.h"
#include "core/SettingsKeys.h"
#include "core/Startup.h"
#include "engine/platform/SecretStore.h"
#include "engine/platform/Settings.h"

#include <cassert>

std::atomic<bool> DataHolder::is_hide{false};
Guarded<std::string> DataHolder::_userName;
std::string DataHolder::_userPass;
Guarded<std::string> DataHolder::_signature;
std::string DataHolder::gift_url;
bool DataHolder::hasGift = false;
Guarded<std::string> DataHolder::_roomNumber;
Guarded<std::string> DataHolder::_purchaseID;
std::atomic<std::int32_t> DataHolder::_purchaseMoney{0};
std::int32_t DataHolder::_practiceMap = 0;
std::int32_t DataHolder::_countRate = 0;
Guarded<MPlayer> DataHolder::_player;
Guarded<MPlayer> DataHolder::_competitor;
MPlayer DataHolder::_practice;

namespace {
} // namespace

void DataHolder::loadStoredSettings() {
    assert(Startup::isSetUp() && "stored settings read before start-up opened the stores");
    auto& store = engine::Settings::getInstance();
    using namespace settings;

    _countRate = store.getIntegerForKey(kCountRate, kCountRateDefault);
    // Counted up before the write, so memory and store agree: a stored 4 becomes 5 in both.
    // Counting -1 as well would turn it into 0 and lose the player's choice never to be asked
    // again.
    if (_countRate != -1) store.setIntegerForKey(kCountRate, ++_countRate);

    _userName.set(store.getStringForKey(kUserName, ""));
    _userPass = engine::SecretStore::get(kPassword);
    gift_url = store.getStringForKey(kGift, "");
    hasGift = store.getBoolForKey(kHasGift, false);

    bool sound = store.getBoolForKey(kSoundEnabled, kSoundEnabledDefault);
    // One stored flag drives both switches, as in toggleSound. They are assigned directly because
    // toggleSound would flip them, write the setting again and start or pause the music.
    AudioManager::SOUND_ENABLE = sound;
    AudioManager::MUSIC_ENABLE = sound;
    AudioManager::loadVolumes();

    // Looked up at load and not part of savePractice's group, so the name is never read back from
    // the settings in an older language.
    _practice.name = LanguageManager::getString("txt_miner"); // the practice miner speaks the player's language
    _practice.coin = store.getIntegerForKey(kPracticeCoin, kPracticeCoinDefault);
    _practice.bomb = store.getIntegerForKey(kPracticeBomb, kPracticeBombDefault);
    _practice.win = store.getIntegerForKey(kPracticeWin, 0);
    _practice.draw = store.getIntegerForKey(kPracticeDraw, 0);
    _practice.lose = store.getIntegerForKey(kPracticeLose, 0);
    _practice.solution = store.getBoolForKey(kPracticeSolution, false);
    _practice.strength = store.getBoolForKey(kPracticeStrength, false);
    _practice.clover = store.getBoolForKey(kPracticeClover, false);
    _practiceMap = store.getIntegerForKey(kPracticeMap, 0);
}

// One group: a kill between separate writes could keep the coins spent and lose what they bought.
void DataHolder::savePractice() {
    using namespace settings;
    // _practiceMap is loaded next to these values but is not in the group, so this call does not
    // store it.
    engine::Settings::getInstance().setGroup({
        {kPracticeCoin, _practice.coin},
        {kPracticeBomb, _practice.bomb},
        {kPracticeWin, _practice.win},
        {kPracticeDraw, _practice.draw},
        {kPracticeLose, _practice.lose},
        {kPracticeSolution, _practice.solution},
        {kPracticeStrength, _practice.strength},
        {kPracticeClover, _practice.clover},
    });
}

// Writes to the secret store only; _userPass keeps its old value until it is assigned or the
// settings are loaded again.
void DataHolder::savePassword(const std::string& password) {
    engine::SecretStore::set(settings::kPassword, password);
}

// Pads by length in bytes and does not check for digits, so "x" would become "00x".
std::string DataHolder::formatRoomNumber(const std::string& number) {
    if (number.size() == 1) return "00" + number;
    if (number.size() == 2) return "0" + number;
    return number; // empty or three bytes and more: as it came
}

// Clears memory only: the stores keep their values, and AudioManager's switches and volumes need
// its own reset. The launch counter goes to 0, not to the stored count, until loadStoredSettings
// runs again.
void DataHolder::reset() {
    is_hide = false;
    _userName.set({});
    _userPass.clear();
    _signature.set({});
    gift_url.clear();
    hasGift = false;
    _roomNumber.set({});
    _purchaseID.set({});
    _purchaseMoney = 0;
    _practiceMap = 0;
    _countRate = 0;
    _player.set({});
    _competitor.set({});
    _practice = {};
}
