/*
 * Decides whether a purchase counts as paid and loads the secret that signed reports are checked
 * with. A report passes through acceptReport in a fixed order: signature over the raw bytes,
 * strict parse, clock window, nonce. Each stage relies on the one before, and only the last writes
 * to the store. paidPack then answers a confirmation from the store's record, which in sandbox
 * mode it first fills in itself. The file helpers at the end of the anonymous namespace serve
 * readStoreSecret, which hands back either a usable secret or an error text fit to show the
 * operator.
 */
#include "server/web/StoreReports.h"

#include "server/store/Store.h"
#include "server/web/WebApi.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {
constexpr std::size_t kMaxIdLength = 64;
constexpr std::size_t kMinNonceLength = 16;
constexpr std::size_t kMaxNonceLength = 64;
// Two hex digits a byte: the 32-byte HMAC-SHA256 makes 64 digits.
constexpr std::size_t kSignatureHexDigits = crypto_auth_hmacsha256_BYTES * 2;

// Plain ASCII ranges, so the locale has no say. '&', '=' and '%' are outside them, which is why
// ids and nonces need no unescaping.
bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isWord(std::string_view text, std::size_t shortest, std::size_t longest) {
    return text.size() >= shortest && text.size() <= longest &&
           std::all_of(text.begin(), text.end(), isWordCharacter);
}

// The whole text must be digits. from_chars alone would take "-5" for a signed type, hence the
// test of the first character; "12x" fails because parsing ends before the text does, and a number
// too large for the type fails through `error`. Leading zeros pass: "007" is 7.
template <typename Number> std::optional<Number> decimal(std::string_view text) {
    Number value{};
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value of `key` at the front of `body` ("key=value&..."), which then starts after it.
std::optional<std::string_view> takeField(std::string_view& body, std::string_view key, bool last) {
    // The size is compared before the index, so a body that is just the key is not read past its
    // end.
    if (!body.starts_with(key) || body.size() == key.size() || body[key.size()] != '=') return std::nullopt;
    body.remove_prefix(key.size() + 1);
    const std::size_t end = body.find('&');
    // The last field must have no '&' after it and the others must have one, so extra or missing
    // fields fail here. From "id=a7&pack=2&..." the key "id" yields "a7" and leaves "pack=2&...".
    if (last != (end == std::string_view::npos)) return std::nullopt;
    const std::string_view value = body.substr(0, end);
    body.remove_prefix(last ? body.size() : end + 1);
    return value;
}

// "id=...&pack=...&time=...&nonce=...", exactly these fields in this order.
std::optional<StoreReport> parseReport(std::string_view body) {
    // Each field is taken only if the one before was, so a set nonce proves that all four are set
    // and may be dereferenced below.
    const auto id = takeField(body, "id", false);
    const auto pack = id ? takeField(body, "pack", false) : std::nullopt;
    const auto time = pack ? takeField(body, "time", false) : std::nullopt;
    const auto nonce = time ? takeField(body, "nonce", true) : std::nullopt;
    if (!nonce || !isWord(*id, 1, kMaxIdLength) || !isWord(*nonce, kMinNonceLength, kMaxNonceLength))
        return std::nullopt;
    const auto packNumber = decimal<int>(*pack);
    const auto seconds = decimal<std::int64_t>(*time);
    // The upper bound matters beyond this function: the pack, less one, later indexes the table of
    // coin packs.
    if (!packNumber || *packNumber < 1 || *packNumber > kCoinPackCount || !seconds) return std::nullopt;
    // The fields are views into the caller's body, so the strings are copied to let the report
    // outlive it.
    return StoreReport{std::string(*id), *packNumber, *seconds, std::string(*nonce)};
}

bool signedWith(const std::string& secret, std::string_view body, std::string_view signatureHex) {
    unsigned char given[crypto_auth_hmacsha256_BYTES];
    std::size_t length = 0;
    // With no end pointer given, sodium_hex2bin fails on any character that isn't a hex digit, so
    // all 64 must decode into exactly 32 bytes.
    if (signatureHex.size() != kSignatureHexDigits ||
        sodium_hex2bin(given, sizeof given, signatureHex.data(), signatureHex.size(), nullptr, &length,
                       nullptr) != 0 ||
        length != sizeof given)
        return false;
    crypto_auth_hmacsha256_state state;
    unsigned char expected[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    // Prefix and body are fed in turn, which gives the same result as hashing them joined. The
    // body must be the bytes as received; re-encoding it would change the HMAC.
    crypto_auth_hmacsha256_update(&state,
                                  reinterpret_cast<const unsigned char*>(Payments::kSignedPrefix.data()),
                                  Payments::kSignedPrefix.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(body.data()), body.size());
    crypto_auth_hmacsha256_final(&state, expected);
    return sodium_memcmp(expected, given, sizeof given) == 0;
}

// Up to `limit` bytes of the open file; nothing, with `error` set, when reading fails.
std::optional<std::string> readUpTo(int descriptor, std::size_t limit, std::string& error) {
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    // read may return fewer bytes than asked, so it repeats until the limit or the end of the
    // file, and an interrupted call is simply tried again.
    while (filled < limit) {
        const ssize_t count = ::read(descriptor, bytes.data() + filled, limit - filled);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

// Up to `limit` bytes of `file` when it is a plain file that no one but its owner (and its group, to
// read) may use; otherwise nothing, with `error` saying why.
std::optional<std::string> readPrivateFile(const std::filesystem::path& file, std::size_t limit,
                                           std::string& error) {
    // The checks below use fstat on this descriptor rather than the path, so the file examined is
    // the very one read, even if the path is replaced meanwhile.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> bytes;
    if (::fstat(descriptor, &status) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        error = "not a plain file";
    } else if ((status.st_mode & (S_IRWXO | S_IWGRP)) != 0) {
        // Mode 640 passes, while 644 and 660 are refused. The mask leaves at most three octal
        // digits, which fit the buffer.
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(status.st_mode & 0777));
        error = std::string("open to others (mode ") + mode + "): chmod 600 it";
    } else {
        bytes = readUpTo(descriptor, limit, error);
    }
    ::close(descriptor);
    return bytes;
}

std::int64_t unixSeconds(Payments::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}
} // namespace

Payments Payments::sandbox() {
    Payments payments;
    payments.source_ = Source::Sandbox;
    return payments;
}

Payments Payments::signedWith(std::string secret) {
    Payments payments;
    payments.source_ = Source::SignedReports;
    payments.secret_ = std::move(secret);
    return payments;
}

std::variant<StoreReport, ReportRefusal> Payments::acceptReport(Store& store, std::string_view body,
                                                                std::string_view signature,
                                                                Clock::time_point now) const {
    // The signature comes first, so an unsigned body is neither parsed nor brought near the store.
    // The `server::` is needed: inside the class, the plain name would find the static factory
    // instead.
    if (!takesReports() || !server::signedWith(secret_, body, signature)) return ReportRefusal::BadSignature;
    auto report = parseReport(body);
    if (!report) return ReportRefusal::Unreadable;
    // Positive for a report from the past, negative for one from a clock running ahead. An age of
    // 300 or -300 seconds still passes, 301 or -301 is stale.
    const std::int64_t age = unixSeconds(now) - report->time;
    if (age > kWindow.count() || -age > kWindow.count()) return ReportRefusal::Stale;
    // Last, so a report refused earlier uses up no nonce. Twice the window is needed because a
    // report stamped 300 seconds ahead stays acceptable for 600 seconds after it first arrives.
    if (!store.useNonce(report->nonce, now, now - 2 * kWindow)) return ReportRefusal::Replayed;
    return *std::move(report);
}

PaidPack Payments::paidPack(Store& store, const std::string& name, const std::string& id,
                            int claimedPack) const {
    PaymentState state = store.paymentOf(name, id);
    // The sandbox pays only the confirming account's own purchases, and only once.
    if (source_ == Source::Sandbox && state.exists && !state.paidPack) {
        // The state is read again afterwards, so the answer is what the store holds and not what
        // the client claimed. With signed reports `claimedPack` is ignored.
        store.reportPaid(id, claimedPack);
        state = store.paymentOf(name, id);
    }
    return {state.exists, state.paidPack};
}

std::optional<std::string> readStoreSecret(const std::filesystem::path& file, std::string& error) {
    const std::string named = "the store secret " + file.string();
    // One byte more than allowed is requested, so that an oversized file can be told from one
    // exactly at the limit.
    auto secret = readPrivateFile(file, kMaxSecretBytes + 1, error);
    if (!secret) {
        error = named + ": " + error;
        return std::nullopt;
    }
    // Measured before trimming: if the extra byte were a line break, trimming would hide that the
    // file went past the limit.
    const bool tooLong = secret->size() > kMaxSecretBytes;
    // Removes every trailing CR and LF, so "\r\n" endings work too; spaces stay part of the
    // secret. The minimum applies to what is left: 31 characters and a line break are too short.
    while (!secret->empty() && (secret->back() == '\n' || secret->back() == '\r'))
        secret->pop_back();
    if (secret->empty())
        error = named + " is empty";
    else if (secret->size() < kMinSecretBytes)
        error = named + " is shorter than " + std::to_string(kMinSecretBytes) + " bytes";
    else if (tooLong)
        error = named + " is longer than " + std::to_string(kMaxSecretBytes) + " bytes";
    else
        return secret;
    return std::nullopt;
}

} // namespace server
