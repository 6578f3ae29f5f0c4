#pragma once
// The web API's request bodies. They are not JSON: "{key:value,key:value}" with no quotes, values
// verbatim. The account body is read by position so that its password may hold any character:
//   {acc:NAME,pass:PASSWORD}   the name ends at the first ",pass:", the password at the last "}"
//   {module:oremarsh,acc:NAME} the purchase request
//   {acc:NAME,id:ID,pack:N}    the purchase confirmation
// Pure functions on any thread.

#include "common/net/WebCode.h"

#include <optional>
#include <string>
#include <string_view>

namespace server {

// The name and password of a registration or a login.
struct AccountBody {
    std::string name;
    std::string password;
};

// A purchase confirmation: whose purchase, its id and the pack paid for.
struct ConfirmBody {
    std::string name;
    std::string id;
    int pack = 0;
};

inline constexpr std::size_t kMinNameLength = 3;      // characters
inline constexpr std::size_t kMaxNameLength = 10;     // characters
inline constexpr std::size_t kMaxPasswordLength = 64; // bytes

std::optional<AccountBody> parseAccountBody(std::string_view body);
// The purchase request's account name; nothing unless the module is "oremarsh".
std::optional<std::string> parsePurchaseRequestBody(std::string_view body);
std::optional<ConfirmBody> parseConfirmBody(std::string_view body);

// Success, or why the name and password cannot make an account: letters and digits only
// (InvalidCharacters), 3 to 10 of them and a password of 1 to 64 bytes (OverLimit).
AccountCode checkAccountRules(const AccountBody& account);

} // namespace server
