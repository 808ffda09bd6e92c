#pragma once

#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>

struct KeyDeleter {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
    void operator()(X509* c) const { X509_free(c); }
};

// A key with its certificate, made in memory for one test run.
struct TestIdentity {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
    std::unique_ptr<X509, CertDeleter> cert;

    std::string certPem() const;
};

// A certificate authority made for the test.
class TestCa {
public:
    explicit TestCa(const char* name);

    // A server certificate for the subject alternative names (e.g. "IP:127.0.0.1,DNS:localhost"),
    // valid from now + fromDays to now + toDays.
    TestIdentity issue(const char* altNames, long fromDays = -1, long toDays = 30) const;

    std::string certPem() const { return identity_.certPem(); }

private:
    TestIdentity identity_;
};
