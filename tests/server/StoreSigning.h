#pragma once
// A store's report of a paid purchase, signed as a store would sign it: HMAC-SHA256 by OpenSSL (not
// the server's own code), hex-encoded, of "POST /v1/store/paid\n" and the body.

#include <chrono>
#include <cstdio>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <string>

namespace servertest {

inline std::string storeSignature(const std::string& secret, const std::string& body) {
    const std::string text = "POST /v1/store/paid\n" + body;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

// The body of a report, its time `offset` from now on the system clock.
inline std::string storeReportBody(const std::string& id, int pack, const std::string& nonce,
                                   std::chrono::seconds offset = std::chrono::seconds(0)) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        (std::chrono::system_clock::now() + offset).time_since_epoch());
    return "id=" + id + "&pack=" + std::to_string(pack) + "&time=" + std::to_string(now.count()) +
           "&nonce=" + nonce;
}

} // namespace servertest
