#pragma once

#include "core/String.h"
#include "net/CredentialsPrompt.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct HttpRequestOptions {
    bool get = false; // else POST
    bool secure = false;
    String host; // a name, an IPv4 address or a bracketed IPv6 address
    unsigned port = 80;
    String path = "/"; // with the query
    String body;
    String userAgent;
    // Connect, and the longest wait for data in either direction; 0 leaves libcurl's defaults.
    std::chrono::milliseconds timeout = std::chrono::seconds(30);
    // PEM of every trusted CA; null for the system's store.
    std::shared_ptr<const std::string> trustedCas;
    std::optional<Credentials> server;
    std::optional<Credentials> proxy;
    // A longer answer is refused before more of it is kept.
    std::size_t maxAnswerBytes = std::size_t{16} << 20;
};

struct HttpResponse {
    unsigned error = 0;       // internet error code; 0 when an answer was read
    long status = 0;          // HTTP status of the answer
    long connectStatus = 0;   // a proxy's answer to CONNECT, for a secure request through it
    bool requestSent = false; // the request left: the server may have acted on it
    std::string body;
};

// One blocking HTTP/1.0 exchange on libcurl, with full certificate and host name checks and the
// proxies of the environment (http_proxy, https_proxy, no_proxy). Another thread may abort it.
class HttpRequest {
public:
    HttpRequest() = default;
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    HttpResponse perform(const HttpRequestOptions& options);

    // Safe from any thread; the running perform, and any later one, ends with 12017 at once.
    void abort();

    // The URL libcurl is given: the path's spaces, control bytes and bytes from 0x80 up are
    // percent-encoded. Empty when the host or the port cannot be used.
    static String urlFor(const HttpRequestOptions& options);

    // The system's trusted CAs followed by those of extraCaFile; null with a message when that
    // file cannot be read or holds no certificate.
    static std::shared_ptr<const std::string> trustBundleWith(const String& extraCaFile,
                                                              String& error);

private:
    // A stall is looked for at least once per pollStep.
    int transfer(void* easy, std::chrono::milliseconds pollStep);
    // The multi handle goes, with the connection it keeps open (its TLS state): an attempt that
    // has ended is kept until its worker's next request.
    void releaseMulti();

    // Made by each perform, on the request's own thread; abort reads it under the lock.
    void* multi_ = nullptr;
    std::mutex multiLock_;
    std::atomic<bool> aborted_{false};
};
