#pragma once

#include <curl/curl.h>
#include <memory>
#include <string>

// The trusted CAs of a request, parsed once for the process: parsing the whole bundle took
// half of each secure request's CPU and about 1 MB of heap per connection. One store per
// distinct bundle, shared by every connection that trusts that bundle.
class CaStore {
public:
    // The store for the PEM bundle, made on its first use; null when libcurl does not use
    // OpenSSL 3 or the bundle yields no certificate (libcurl then reads the bundle itself).
    static const CaStore* forBundle(const std::shared_ptr<const std::string>& pem);

    // For CURLOPT_SSL_CTX_FUNCTION with the store as its data: the connection's context trusts
    // exactly the store's CAs.
    static CURLcode installInto(CURL* easy, void* sslContext, void* store);

private:
    explicit CaStore(void* x509Store) : x509Store_(x509Store) {}

    void* x509Store_;
};
