/*
 * Cuts raw request texts into names, ids and numbers, and judges a parsed account against the
 * length and character rules. The account body is cut at fixed markers, while both purchase bodies
 * go through splitPairs() and valueOf(). Form and content are judged apart: parseAccountBody()
 * accepts an empty name, and checkAccountRules() then answers OverLimit for it.
 */
#include "server/web/Bodies.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace server {

namespace {
constexpr std::string_view kAccountStart = "{acc:";
constexpr std::string_view kPasswordKey = ",pass:";

// Plain range tests do not depend on the locale, and the bytes of a multi-byte UTF-8 letter fail
// them.
bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "{k:v,k:v}" into its pairs, in order; nothing when the braces or a colon are missing.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> splitPairs(std::string_view body) {
    // The size test comes first because front() and back() need a non-empty view. "{}" passes here
    // but is refused below, as its empty pair has no colon.
    if (body.size() < 2 || body.front() != '{' || body.back() != '}') return std::nullopt;
    body = body.substr(1, body.size() - 2);
    std::vector<std::pair<std::string_view, std::string_view>> pairs;
    while (true) {
        const std::size_t comma = body.find(',');
        // A pair is split at its first colon, so "{acc:Bob,id:7:a}" gives (acc, Bob) and (id,
        // 7:a). The views point into the caller's body and must not outlive it.
        const std::string_view pair = body.substr(0, comma);
        const std::size_t colon = pair.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        pairs.emplace_back(pair.substr(0, colon), pair.substr(colon + 1));
        if (comma == std::string_view::npos) return pairs;
        body.remove_prefix(comma + 1);
    }
}

std::optional<std::string_view> valueOf(const std::vector<std::pair<std::string_view, std::string_view>>& pairs,
                                        std::string_view key) {
    // When a key is repeated, the first pair wins.
    for (const auto& [name, value] : pairs)
        if (name == key) return value;
    return std::nullopt;
}
} // namespace

std::optional<AccountBody> parseAccountBody(std::string_view body) {
    if (!body.starts_with(kAccountStart) || !body.ends_with('}')) return std::nullopt;
    const std::size_t passKey = body.find(kPasswordKey);
    if (passKey == std::string_view::npos) return std::nullopt;
    const std::size_t nameEnd = passKey;
    const std::size_t passwordStart = passKey + kPasswordKey.size();
    // "{acc:Bob,pass:a}b}" yields the name Bob and the password "a}b". The lengths cannot go
    // negative: the key ends in a colon, so it lies wholly before the last brace.
    const std::size_t passwordEnd = body.size() - 1; // the last "}"
    AccountBody account;
    account.name = std::string(body.substr(kAccountStart.size(), nameEnd - kAccountStart.size()));
    account.password = std::string(body.substr(passwordStart, passwordEnd - passwordStart));
    return account;
}

std::optional<std::string> parsePurchaseRequestBody(std::string_view body) {
    const auto pairs = splitPairs(body);
    if (!pairs || valueOf(*pairs, "module") != std::optional<std::string_view>("oremarsh")) return std::nullopt;
    const auto name = valueOf(*pairs, "acc");
    if (!name) return std::nullopt;
    return std::string(*name);
}

std::optional<ConfirmBody> parseConfirmBody(std::string_view body) {
    const auto pairs = splitPairs(body);
    if (!pairs) return std::nullopt;
    const auto name = valueOf(*pairs, "acc");
    const auto id = valueOf(*pairs, "id");
    const auto pack = valueOf(*pairs, "pack");
    if (!name || !id || !pack) return std::nullopt;
    ConfirmBody confirm{std::string(*name), std::string(*id), 0};
    const auto [end, error] = std::from_chars(pack->data(), pack->data() + pack->size(), confirm.pack);
    // The number must fill the whole value: "3x", "+3" and an empty value are refused, as is one
    // too large for int. "-1" parses, so the range is left to the caller.
    if (error != std::errc() || end != pack->data() + pack->size()) return std::nullopt;
    return confirm;
}

AccountCode checkAccountRules(const AccountBody& account) {
    // all_of is true for an empty name, which then falls to the length test. Characters are judged
    // first, so an overlong name with a space in it answers InvalidCharacters.
    if (!std::all_of(account.name.begin(), account.name.end(), isAsciiAlnum)) return AccountCode::InvalidCharacters;
    if (account.name.size() < kMinNameLength || account.name.size() > kMaxNameLength) return AccountCode::OverLimit;
    if (account.password.empty() || account.password.size() > kMaxPasswordLength) return AccountCode::OverLimit;
    return AccountCode::Success;
}

} // namespace server
