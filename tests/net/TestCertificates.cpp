/*
 * Builds throwaway EC keys and X.509 certificates for TLS tests, entirely in memory through
 * OpenSSL. TestCa's constructor makes a self-signed root, and issue() makes server certificates
 * signed with that root's key. Both take a key from newKey, a bare certificate from newCert, then
 * set the issuer, add extensions and sign last, because the signature covers everything set before
 * it. A failed check throws and ends the setup.
 */
#include "TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

constexpr long kDay = 24 * 60 * 60;

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("certificate for the test: ") + what);
}

std::unique_ptr<EVP_PKEY, KeyDeleter> newKey() {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    return key;
}

// Extensions such as key identifiers are computed from the two certificates in the context, so the
// subject's public key must be set before this runs. For a self-signed certificate both arguments
// are the same object.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores its own copy, so the one made here must be freed.
    X509_EXTENSION_free(ext);
}

std::unique_ptr<X509, CertDeleter> newCert(EVP_PKEY* key, const char* commonName, long fromDays,
                                           long toDays) {
    // Shared by the whole process, so two certificates from one issuer get different serial
    // numbers.
    static long serial = 1;
    std::unique_ptr<X509, CertDeleter> cert(X509_new());
    check(cert != nullptr, "x509");
    // The field counts from zero: 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Offsets are in seconds from now: -1 day gives -86400, a start in the past, so the
    // certificate is already valid when used.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), fromDays * kDay);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), toDays * kDay);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

} // namespace

std::string TestIdentity::certPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert.get());
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO and have no terminating zero, so they are copied by length
    // before BIO_free.
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return pem;
}

TestCa::TestCa(const char* name) {
    identity_.key = newKey();
    identity_.cert = newCert(identity_.key.get(), name, -1, 365);
    X509* cert = identity_.cert.get();
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert, cert, NID_subject_key_identifier, "hash");
    check(X509_sign(cert, identity_.key.get(), EVP_sha256()) > 0, "sign");
}

TestIdentity TestCa::issue(const char* altNames, long fromDays, long toDays) const {
    TestIdentity id;
    id.key = newKey();
    id.cert = newCert(id.key.get(), "pelmix test server", fromDays, toDays);
    X509* cert = id.cert.get();
    X509* issuer = identity_.cert.get();
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    addExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, issuer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
    // Copies the root's subject key identifier, so the root must already carry one.
    addExtension(cert, issuer, NID_authority_key_identifier, "keyid");
    addExtension(cert, issuer, NID_subject_alt_name, altNames);
    check(X509_sign(cert, identity_.key.get(), EVP_sha256()) > 0, "sign");
    return id;
}
