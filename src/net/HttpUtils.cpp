/*
 * Builds the texts a web API request is made of: address, query, body and signature header. The
 * public query functions hand name and value pairs to buildQuery, which encodes each value, while
 * the body functions use buildBody, which encodes nothing. Both join their pairs in the order
 * given, and apiAddress alone reads the configuration, so it needs start-up to have run.
 */
#include "net/HttpUtils.h"

#include "common/net/WebCode.h"
#include "core/GameConfig.h"
#include "core/Startup.h"

#include <cassert>

namespace {
constexpr std::string_view kModule = "oremarsh";
constexpr std::string_view kPlatform = "1"; // the client's platform number at the web API
constexpr std::string_view kVersion = "1";  // the client protocol version at the web API

// Spelled-out ranges keep the answer independent of the locale. Bytes from 0x80 up match none of
// them, so UTF-8 text is encoded byte by byte.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
// "{" key ":" value ("," key ":" value)* "}", values verbatim.
std::string buildBody(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string body = "{";
    for (const auto& [key, value] : fields) {
        // The opening brace already counts as one character, so only a size above 1 means that a
        // field came before.
        if (body.size() > 1) body += ',';
        body += key;
        body += ':';
        body += value;
    }
    body += '}';
    return body;
}
} // namespace

std::string HttpUtils::apiAddress(std::string_view path) {
    assert(Startup::isSetUp() && "a web address before start-up: the base address is not configured yet");
    std::string_view base = GameConfig::apiBaseUrl;
    if (base.empty()) return {};
    while (!base.empty() && base.back() == '/')
        base.remove_suffix(1);
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    std::string address(base);
    address += '/';
    address += path;
    return address;
}

bool HttpUtils::isWebAddress(std::string_view address) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (address.substr(0, scheme.size()) == scheme) {
            const std::string_view rest = address.substr(scheme.size());
            return !rest.empty() && rest.front() != '/';
        }
    }
    return false;
}

std::string HttpUtils::encodeQueryValue(std::string_view value) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char ch : value) {
        // Where char is signed, a byte such as 0xC3 would be negative and the shift below would
        // index outside kHex. As unsigned it gives 12 and 3, hence "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            encoded += ch;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

std::string
HttpUtils::buildQuery(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string query;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least "=", so the query is empty only before the first one.
        if (!query.empty()) query += '&';
        query += name;
        query += '=';
        query += encodeQueryValue(value);
    }
    return query;
}

std::string HttpUtils::discoveryQuery() {
    const std::string command = std::to_string(static_cast<int>(ClientCommand::Discovery));
    return buildQuery({{"command", command},
                       {"module", kModule},
                       {"platform", kPlatform},
                       {"version", kVersion}});
}

std::string HttpUtils::topPlayersQuery(std::string_view account) {
    const std::string command = std::to_string(static_cast<int>(ClientCommand::TopPlayers));
    return buildQuery({{"command", command}, {"module", kModule}, {"acc", account}});
}

std::string HttpUtils::accountBody(std::string_view account, std::string_view password) {
    return buildBody({{"acc", account}, {"pass", password}});
}

std::string HttpUtils::purchaseRequestBody(std::string_view account) {
    return buildBody({{"module", kModule}, {"acc", account}});
}

std::string HttpUtils::purchaseConfirmBody(std::string_view account, std::string_view purchaseId, int pack) {
    // The pair only views these digits, so the string has to live until buildBody returns.
    const std::string packText = std::to_string(pack);
    return buildBody({{"acc", account}, {"id", purchaseId}, {"pack", packText}});
}

std::string HttpUtils::signatureHeader(std::string_view token) {
    return "signature:" + std::string(token);
}
