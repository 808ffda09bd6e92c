#include "net/CaStore.h"

#include "net/CurlLibrary.h"
#include "platform/SystemLibrary.h"

#include <map>
#include <memory>
#include <mutex>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The OpenSSL functions the stores need, from the libraries libcurl has already loaded: the
// program does not link OpenSSL.
struct OpenSsl {
    decltype(&BIO_new_mem_buf) bioNewMemBuf;
    decltype(&BIO_free) bioFree;
    decltype(&PEM_X509_INFO_read_bio) readInfos;
    decltype(&OPENSSL_sk_num) stackCount;
    decltype(&OPENSSL_sk_value) stackValue;
    decltype(&OPENSSL_sk_pop_free) stackFree;
    decltype(&X509_INFO_free) infoFree;
    decltype(&X509_STORE_new) storeNew;
    decltype(&X509_STORE_free) storeFree;
    decltype(&X509_STORE_add_cert) storeAddCert;
    decltype(&X509_STORE_add_crl) storeAddCrl;
    decltype(&X509_STORE_set_flags) storeSetFlags;
    decltype(&SSL_CTX_set1_cert_store) contextSetStore;
    decltype(&X509_LOOKUP_meth_new) lookupMethodNew;
    decltype(&X509_LOOKUP_meth_set_get_by_subject) lookupMethodSetBySubject;
    decltype(&X509_STORE_add_lookup) storeAddLookup;
    decltype(&X509_LOOKUP_set_method_data) lookupSetData;
    decltype(&X509_LOOKUP_get_method_data) lookupData;
    decltype(&X509_LOOKUP_get_store) lookupStore;
    decltype(&X509_get_subject_name) subjectOf;
    decltype(&i2d_X509_NAME) encodeName;
    decltype(&i2d_X509_AUX) encodeCertificate;
    decltype(&d2i_X509_AUX) decodeCertificate;
    decltype(&X509_free) certificateFree;
    decltype(&X509_OBJECT_set1_X509) objectSetCertificate;
};

bool curlUsesOpenSsl3() {
    const CurlLibrary* curl = curlLibrary();
    const curl_version_info_data* info = curl ? curl->versionInfo(CURLVERSION_NOW) : nullptr;
    return info && info->ssl_version &&
           std::string_view(info->ssl_version).starts_with("OpenSSL/3.");
}

std::optional<OpenSsl> loadOpenSsl() {
    if (!curlUsesOpenSsl3())
        return std::nullopt;
    SystemLibrary crypto("libcrypto.so.3");
    SystemLibrary ssl("libssl.so.3");
    OpenSsl o{};
    const bool complete =
        crypto.resolve(o.bioNewMemBuf, "BIO_new_mem_buf") &&
        crypto.resolve(o.bioFree, "BIO_free") &&
        crypto.resolve(o.readInfos, "PEM_X509_INFO_read_bio") &&
        crypto.resolve(o.stackCount, "OPENSSL_sk_num") &&
        crypto.resolve(o.stackValue, "OPENSSL_sk_value") &&
        crypto.resolve(o.stackFree, "OPENSSL_sk_pop_free") &&
        crypto.resolve(o.infoFree, "X509_INFO_free") &&
        crypto.resolve(o.storeNew, "X509_STORE_new") &&
        crypto.resolve(o.storeFree, "X509_STORE_free") &&
        crypto.resolve(o.storeAddCert, "X509_STORE_add_cert") &&
        crypto.resolve(o.storeAddCrl, "X509_STORE_add_crl") &&
        crypto.resolve(o.storeSetFlags, "X509_STORE_set_flags") &&
        crypto.resolve(o.lookupMethodNew, "X509_LOOKUP_meth_new") &&
        crypto.resolve(o.lookupMethodSetBySubject, "X509_LOOKUP_meth_set_get_by_subject") &&
        crypto.resolve(o.storeAddLookup, "X509_STORE_add_lookup") &&
        crypto.resolve(o.lookupSetData, "X509_LOOKUP_set_method_data") &&
        crypto.resolve(o.lookupData, "X509_LOOKUP_get_method_data") &&
        crypto.resolve(o.lookupStore, "X509_LOOKUP_get_store") &&
        crypto.resolve(o.subjectOf, "X509_get_subject_name") &&
        crypto.resolve(o.encodeName, "i2d_X509_NAME") &&
        crypto.resolve(o.encodeCertificate, "i2d_X509_AUX") &&
        crypto.resolve(o.decodeCertificate, "d2i_X509_AUX") &&
        crypto.resolve(o.certificateFree, "X509_free") &&
        crypto.resolve(o.objectSetCertificate, "X509_OBJECT_set1_X509") &&
        ssl.resolve(o.contextSetStore, "SSL_CTX_set1_cert_store");
    if (!complete)
        return std::nullopt;
    return o;
}

const OpenSsl* openSsl() {
    static const std::optional<OpenSsl> library = loadOpenSsl();
    return library ? &*library : nullptr;
}

// A bundle's certificates kept encoded (with their trust settings), by subject: a certificate
// is decoded into its store only when a verification asks for its subject. Decoded, each takes
// several times its encoding, and a connection needs one or two of the system's ~140.
using EncodedCas = std::multimap<std::string, std::string>;

template <class Object>
std::string encoded(int (*encode)(const Object*, unsigned char**), const Object* object) {
    const int size = encode(object, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    auto* at = reinterpret_cast<unsigned char*>(bytes.data());
    return encode(object, &at) == size ? bytes : std::string();
}

// Called by OpenSSL, on the connection's thread, when its store holds no certificate of the
// subject: those of the bundle go into the store, where the next verification finds them.
int lookUpSubject(X509_LOOKUP* lookup, X509_LOOKUP_TYPE type, const X509_NAME* subject,
                  X509_OBJECT* found) {
    const OpenSsl& o = *openSsl();
    const auto* cas = static_cast<const EncodedCas*>(o.lookupData(lookup));
    if (type != X509_LU_X509 || !cas)
        return 0;
    const auto [first, last] = cas->equal_range(encoded(o.encodeName, subject));
    bool any = false;
    for (auto it = first; it != last; ++it) {
        const auto* at = reinterpret_cast<const unsigned char*>(it->second.data());
        X509* certificate = o.decodeCertificate(nullptr, &at, static_cast<long>(it->second.size()));
        if (!certificate)
            continue;
        if (o.storeAddCert(o.lookupStore(lookup), certificate) && !any)
            any = o.objectSetCertificate(found, certificate) == 1;
        o.certificateFree(certificate);
    }
    return any ? 1 : 0;
}

X509_LOOKUP_METHOD* bundleLookup(const OpenSsl& o) {
    static X509_LOOKUP_METHOD* method = [&o] {
        X509_LOOKUP_METHOD* made = o.lookupMethodNew("pelmix CA bundle");
        if (made && !o.lookupMethodSetBySubject(made, lookUpSubject))
            made = nullptr; // kept for the process either way
        return made;
    }();
    return method;
}

// What libcurl does with a CA bundle it reads, so that verification is unchanged: every
// certificate and CRL of the PEM, and its flags on the store. The certificates are looked up
// by subject (see EncodedCas); the CRLs, which only a CRL check would read, go in as they are.
X509_STORE* parsed(const OpenSsl& o, const std::string& pem) {
    X509_LOOKUP_METHOD* method = bundleLookup(o);
    BIO* bio = method ? o.bioNewMemBuf(pem.data(), static_cast<int>(pem.size())) : nullptr;
    if (!bio)
        return nullptr;
    OPENSSL_STACK* infos =
        reinterpret_cast<OPENSSL_STACK*>(o.readInfos(bio, nullptr, nullptr, nullptr));
    o.bioFree(bio);
    if (!infos)
        return nullptr;
    X509_STORE* store = o.storeNew();
    auto cas = std::make_unique<EncodedCas>();
    bool failed = store == nullptr;
    for (int i = 0; !failed && i < o.stackCount(infos); ++i) {
        auto* info = static_cast<X509_INFO*>(o.stackValue(infos, i));
        if (info->x509) {
            std::string certificate = encoded(o.encodeCertificate, info->x509);
            failed = certificate.empty();
            cas->emplace(encoded(o.encodeName, o.subjectOf(info->x509)), std::move(certificate));
        }
        if (info->crl && !failed)
            failed = !o.storeAddCrl(store, info->crl);
    }
    o.stackFree(infos, reinterpret_cast<OPENSSL_sk_freefunc>(o.infoFree));
    X509_LOOKUP* lookup = failed || cas->empty() ? nullptr : o.storeAddLookup(store, method);
    // The lookup, and with it the certificates, live as long as the store: to the process's end.
    if (lookup && o.lookupSetData(lookup, cas.get()) &&
        o.storeSetFlags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN)) {
        cas.release();
        return store;
    }
    if (store)
        o.storeFree(store);
    return nullptr;
}

struct BundleLess {
    bool operator()(const std::shared_ptr<const std::string>& a,
                    const std::shared_ptr<const std::string>& b) const {
        return *a < *b;
    }
};

} // namespace

const CaStore* CaStore::forBundle(const std::shared_ptr<const std::string>& pem) {
    const OpenSsl* o = openSsl();
    if (!o || !pem)
        return nullptr;
    // Kept to the end of the process, and never destroyed: connections may still hold the
    // stores while the program exits.
    static std::mutex lock;
    static auto* stores = new std::map<std::shared_ptr<const std::string>, CaStore, BundleLess>;
    std::lock_guard<std::mutex> guard(lock);
    auto found = stores->find(pem);
    if (found == stores->end()) {
        X509_STORE* store = parsed(*o, *pem);
        if (!store)
            return nullptr;
        found = stores->emplace(pem, CaStore(store)).first;
    }
    return &found->second;
}

CURLcode CaStore::installInto(CURL*, void* sslContext, void* store) {
    const auto& self = *static_cast<const CaStore*>(store);
    openSsl()->contextSetStore(static_cast<SSL_CTX*>(sslContext),
                               static_cast<X509_STORE*>(self.x509Store_));
    return CURLE_OK;
}
