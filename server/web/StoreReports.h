#pragma once
// StoreReports: who tells the web API that a purchase was paid. The client's confirmation only asks
// whether that has happened; the pack credited is the one the store reported, never the client's.
//
// In a deployment the store (the platform store's server, or the operator's bridge to it) reports each
// payment to the server directly:
//
//   POST /v1/store/paid
//   store-signature: <HMAC-SHA256 in 64 hex digits>
//   id=<purchase id>&pack=<1 to 4>&time=<Unix seconds>&nonce=<16 to 64 of A-Z a-z 0-9 - _>
//
// The signature is HMAC-SHA256, keyed with the secret that only the store and the server hold, of
// "POST /v1/store/paid\n" followed by the body's exact bytes. A report is refused when the signature
// is wrong (compared in constant time), when its time is more than kWindow from the server's clock, or
// when its nonce has been seen before (nonces are kept for twice the window, so a report caught on the
// way can never be sent again).
//
// The server the game starts for itself has no store: its sandbox reports every purchase paid, for the
// pack the confirmation names, the moment it is confirmed. A server with neither refuses purchases.
//
// Payments is immutable once made; any thread. The store calls are the web API's connection's.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace server {

class Store;

// One report of a paid purchase, as the store signed it.
struct StoreReport {
    std::string id;
    int pack = 0;
    std::int64_t time = 0; // Unix seconds, the store's clock
    std::string nonce;
};

// Why a report was refused.
enum class ReportRefusal {
    BadSignature, // missing, malformed or not made with the secret
    Unreadable,   // signed, but not a report of the form above
    Stale,        // its time is outside the window
    Replayed,     // its nonce was seen before
};

// What a confirmation finds of the purchase it names.
struct PaidPack {
    bool known = false;      // the account opened a purchase with this id
    std::optional<int> pack; // reported paid for this pack; nothing while the store has not said so
};

// Where the word that a purchase was paid comes from.
class Payments {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::seconds kWindow{300};
    static constexpr std::string_view kSignedPrefix = "POST /v1/store/paid\n";
    static constexpr const char* kSignatureHeader = "store-signature";

    // Nobody: purchases are refused.
    Payments() = default;
    static Payments sandbox();
    static Payments signedWith(std::string secret);

    // Whether purchases may be opened at all.
    bool open() const { return source_ != Source::None; }
    bool takesReports() const { return source_ == Source::SignedReports; }

    // The checked report, or why it is refused; a report that is accepted has its nonce kept.
    std::variant<StoreReport, ReportRefusal> acceptReport(Store& store, std::string_view body,
                                                          std::string_view signature,
                                                          Clock::time_point now) const;
    // What the store has reported of the account's purchase `id`; the sandbox first reports it paid
    // for `claimedPack` when nothing was reported yet.
    PaidPack paidPack(Store& store, const std::string& name, const std::string& id, int claimedPack) const;

private:
    enum class Source { None, Sandbox, SignedReports };
    Source source_ = Source::None;
    std::string secret_;
};

// The shared secret kept in `file`: its bytes without a final line break. Nothing, with `error`
// saying why, when the file is missing, empty, shorter than kMinSecretBytes, not a plain file, or
// open to anyone but its owner.
inline constexpr std::size_t kMinSecretBytes = 32;
inline constexpr std::size_t kMaxSecretBytes = 4096;
std::optional<std::string> readStoreSecret(const std::filesystem::path& file, std::string& error);

} // namespace server
