#include "net/CaStore.h"

#include "net/CurlLibrary.h"
#include "platform/SystemLibrary.h"

#include <map>
#include <mutex>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <optional>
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
    const bool complete = crypto.resolve(o.bioNewMemBuf, "BIO_new_mem_buf") &&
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
                          ssl.resolve(o.contextSetStore, "SSL_CTX_set1_cert_store");
    if (!complete)
        return std::nullopt;
    return o;
}

const OpenSsl* openSsl() {
    static const std::optional<OpenSsl> library = loadOpenSsl();
    return library ? &*library : nullptr;
}

// What libcurl does with a CA bundle it reads, so that verification is unchanged: every
// certificate and CRL of the PEM, and its flags on the store.
X509_STORE* parsed(const OpenSsl& o, const std::string& pem) {
    BIO* bio = o.bioNewMemBuf(pem.data(), static_cast<int>(pem.size()));
    if (!bio)
        return nullptr;
    OPENSSL_STACK* infos =
        reinterpret_cast<OPENSSL_STACK*>(o.readInfos(bio, nullptr, nullptr, nullptr));
    o.bioFree(bio);
    if (!infos)
        return nullptr;
    X509_STORE* store = o.storeNew();
    int certificates = 0;
    bool failed = store == nullptr;
    for (int i = 0; !failed && i < o.stackCount(infos); ++i) {
        auto* info = static_cast<X509_INFO*>(o.stackValue(infos, i));
        if (info->x509) {
            failed = !o.storeAddCert(store, info->x509);
            ++certificates;
        }
        if (info->crl && !failed)
            failed = !o.storeAddCrl(store, info->crl);
    }
    o.stackFree(infos, reinterpret_cast<OPENSSL_sk_freefunc>(o.infoFree));
    if (!failed && certificates > 0 &&
        o.storeSetFlags(store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN))
        return store;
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
