/*
 * Gives the service its TLS identity in the data folder. When one of the three PEM files is
 * missing, it makes a P-256 CA, a server key and a server certificate signed by that CA, then
 * replaces the whole set. The CA must be complete before the server certificate is built, since
 * that one copies its name and key identifier from it. A step that fails its check throws a
 * runtime_error.
 */
#include "Certificates.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("certificate: ") + what);
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key generation failed");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Values such as "hash" and "keyid:always" are computed from the certificates named in this
    // context.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "bad extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

Cert newCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                    long serial) {
    Cert cert(X509_new(), X509_free);
    check(cert != nullptr, "out of memory");
    // Version numbers start at 0, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour in the past lets a client whose clock runs a little behind accept a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 825);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("zupd local service"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // Without an issuer the certificate names and signs itself, which is how the CA is made.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // The hash is taken from the public key, so the key has to be set before this.
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // The signature covers everything set above, so signing comes last; X509_sign returns the
    // signature's size, or 0 on failure.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing failed");
    return cert;
}

// Writes to a temporary file and renames it over the target, so that a reader finds the old file
// or the complete new one, not half of one.
void writeFile(const std::string& path, mode_t mode, const std::function<bool(FILE*)>& write) {
    std::string temp = path + ".tmp";
    FILE* file = std::fopen(temp.c_str(), "w");
    check(file != nullptr, "cannot write in the data folder");
    // The mode is set while the file is still empty, before key bytes go into it.
    chmod(temp.c_str(), mode);
    bool ok = write(file);
    // fclose flushes the buffer, so a full disk may show only here. It stands first in the
    // expression so that the file is closed even when the write failed.
    ok = std::fclose(file) == 0 && ok;
    check(ok, "cannot write in the data folder");
    std::filesystem::rename(temp, path);
}

void writeKey(const std::string& path, EVP_PKEY* key) {
    writeFile(path, 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
}

void writeCert(const std::string& path, X509* cert) {
    writeFile(path, 0600, [&](FILE* f) { return PEM_write_X509(f, cert) == 1; });
}

} // namespace

CertificateFiles ensureCertificates(const std::string& dataDir) {
    CertificateFiles files{dataDir + "/ca.pem", dataDir + "/server.pem", dataDir + "/server.key"};
    namespace fs = std::filesystem;
    if (fs::exists(files.caFile) && fs::exists(files.certFile) && fs::exists(files.keyFile))
        return files;
    Key caKey = newKey();
    // The two serials differ by one because both certificates carry the same issuer name.
    long serial = static_cast<long>(time(nullptr));
    Cert ca = newCertificate(caKey.get(), "zupd local CA", nullptr, nullptr, serial);
    Key serverKey = newKey();
    Cert server = newCertificate(serverKey.get(), "localhost", ca.get(), caKey.get(), serial + 1);
    // The CA key is not kept: nothing else is ever signed with it.
    writeKey(files.keyFile, serverKey.get());
    writeCert(files.certFile, server.get());
    // On a first start the CA file comes last, so an interrupted run leaves a file missing and the
    // next start makes a new set.
    writeCert(files.caFile, ca.get());
    return files;
}
