#pragma once
// The keys of the stored settings with their defaults. "pass_word" lives in the desktop keyring, or
// without one in the credential file.

#include <cstdint>

namespace settings {

inline constexpr const char* kCountRate = "c_rate"; // launch counter, -1 = never ask to rate again
inline constexpr std::int32_t kCountRateDefault = 0;
inline constexpr const char* kUserName = "user_name";
inline constexpr const char* kPassword = "pass_word"; // keyring or credential file only
inline constexpr const char* kGift = "gift";
inline constexpr const char* kHasGift = "has_gift";
inline constexpr const char* kSoundEnabled = "sound_en";
inline constexpr bool kSoundEnabledDefault = true;

inline constexpr const char* kPracticeCoin = "p_coin";
inline constexpr std::int32_t kPracticeCoinDefault = 300;
inline constexpr const char* kPracticeBomb = "p_bomb";
inline constexpr std::int32_t kPracticeBombDefault = 1;
inline constexpr const char* kPracticeWin = "p_win";
inline constexpr const char* kPracticeDraw = "p_draw";
inline constexpr const char* kPracticeLose = "p_lose";
inline constexpr const char* kPracticeSolution = "p_solution";
inline constexpr const char* kPracticeStrength = "p_strength";
inline constexpr const char* kPracticeClover = "p_clover";
inline constexpr const char* kPracticeMap = "p_map";

inline constexpr const char* kMusicVolume = "music_volume";     // per cent, 0 to 100
inline constexpr const char* kEffectsVolume = "effects_volume"; // per cent, 0 to 100
inline constexpr std::int32_t kVolumeDefault = 100;
inline constexpr const char* kLanguage = "language"; // "en", "vi" or "ja"; missing: the desktop's
inline constexpr const char* kHelpSeen = "help_seen"; // the how-to-play pages were offered once

inline constexpr const char* kPurchaseId = "purchase_id";
inline constexpr const char* kPurchaseMoney = "purchase_money";

} // namespace settings
