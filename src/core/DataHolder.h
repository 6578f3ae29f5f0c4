#pragma once
// DataHolder: the session state every subsystem reads and writes, as process-wide statics.
//
// Threads: the socket's receive thread writes the online records and reads the account while the main
// thread shows them. Every member that thread touches is either a Guarded<T> (its own mutex; read a
// whole copy with get(), change with set()/update()) or an atomic. The members marked "main thread"
// are used on the main thread only and are plain values.
//
// Stored settings are loaded by loadStoredSettings() at start-up, before any screen exists; each key
// is written back at the moment its owner changes it (see SettingsKeys.h).

#include "core/Guarded.h"
#include "core/Records.h"

#include <atomic>
#include <cstdint>
#include <string>

class DataHolder {
public:
    static std::atomic<bool> is_hide; // the application is in the background

    static Guarded<std::string> _userName;   // account name
    static std::string _userPass;            // main thread; kept in the keyring or the credential file
    static Guarded<std::string> _signature;  // session token of the last login; never stored
    static std::string gift_url;             // main thread
    static bool hasGift;                     // main thread
    static Guarded<std::string> _roomNumber; // at least three digits ("007")
    static Guarded<std::string> _purchaseID; // coin purchase awaiting confirmation, "" when none
    static std::atomic<std::int32_t> _purchaseMoney; // pack number 1-4 awaiting confirmation, 0 when none
    static std::int32_t _practiceMap;                // main thread: index of the next practice map
    static std::int32_t _countRate; // main thread: launch counter, -1 = never ask to rate again

    static Guarded<MPlayer> _player;     // own online record
    static Guarded<MPlayer> _competitor; // the other player of the room
    static MPlayer _practice;            // main thread: own practice record

    // Reads every stored setting into the members above (the launch counter is counted up and stored
    // again unless it is -1). Main thread, once, before the screens are made.
    static void loadStoredSettings();

    // Writes the eight practice keys from _practice, always together and in their fixed order.
    static void savePractice();

    // Remembers the password in the desktop keyring, or without one in the owner-only credential file
    // (never the settings file).
    static void savePassword(const std::string& password);

    // "7" -> "007", "42" -> "042"; an empty or longer number unchanged.
    static std::string formatRoomNumber(const std::string& number);

    // Back to the state of a fresh process (tests start each case from here).
    static void reset();
};
