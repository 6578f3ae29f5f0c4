// Server discovery over HTTPS: the game verifies the web API's certificate. A server whose certificate
// no trusted authority signed gets no request through, although it answers a client that skips the
// check, so the failure can only come from the verification.

#include "scene/MainScene.h"
#include "tests/web/WebApiFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace {

using testsupport::WebApiFixture;

constexpr long kCertificateLifetimeSeconds = 3600;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateDeleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// A key and a certificate for "127.0.0.1" that the key signs itself.
struct SelfSigned {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key{EVP_EC_gen("P-256")};
    std::unique_ptr<X509, CertificateDeleter> certificate{X509_new()};

    SelfSigned() {
        X509* cert = certificate.get();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), kCertificateLifetimeSeconds);
        X509_set_pubkey(cert, key.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key.get(), EVP_sha256());
    }
};

class DiscoveryHttpsTest : public WebApiFixture {};

TEST_F(DiscoveryHttpsTest, AnUntrustedCertificateGivesNoAnswer) {
    SelfSigned identity;
    ASSERT_TRUE(identity.key && identity.certificate);
    startServer(std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get()));
    answerWith(200, R"({"accessable":true,"force_update":3,"host":"h","port":1,"gift":""})");
    ASSERT_EQ(baseAddress().rfind("https://", 0), 0u);

    boot();
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(count("\"event\":\"http-answer\",\"kind\":1,\"status\":0"), 1);
    EXPECT_EQ(count(toastOf("txt_no_response")), 1);
    EXPECT_FALSE(mainScene()._hasServerInfo);
    EXPECT_EQ(mainScene()._serverHost, "");

    httplib::SSLClient unchecked("127.0.0.1", port());
    unchecked.enable_server_certificate_verification(false);
    const auto answer = unchecked.Get("/v1/client/");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

} // namespace
