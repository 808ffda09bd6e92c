#include "net/HttpRequest.h"

#include "net/CaStore.h"
#include "net/CurlErrorMap.h"
#include "net/CurlLibrary.h"
#include "net/InternetErrors.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <new>
#include <sstream>

namespace {

// Checks characters, not whether the address is well formed. Refusing '/', '@', '?' and, outside
// brackets, ':' keeps a host from bringing its own path, user or port into the URL that urlFor
// puts together.
bool validHost(std::string_view host) {
    if (host.empty())
        return false;
    if (host.front() == '[') {
        // The shortest bracketed form that passes has one character between the brackets, so "[]"
        // is refused.
        if (host.size() < 3 || host.back() != ']')
            return false;
        for (char c : host.substr(1, host.size() - 2)) {
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'))
                return false;
        }
        return true;
    }
    for (char c : host) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
            return false;
    }
    return true;
}

// A '%' is passed through, so text that is already escaped is not escaped twice: "a b%20c" becomes
// "/a%20b%20c". An empty path becomes "/".
std::string encodedPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = path.empty() || path.front() != '/' ? "/" : "";
    for (char ch : path) {
        // Unsigned, because a plain char may be negative: the byte 0xE9 must give the digits 14
        // and 9, thus "%E9", and not an index below zero.
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

// Where the answer's bytes go, up to the most that is kept.
struct AnswerSink {
    std::string& body;
    std::size_t limit;
    const CurlLibrary& curl;
    CURL* easy;
    bool tooLarge = false;
    bool sized = false;
};

std::size_t appendAnswer(char* data, std::size_t size, std::size_t count, void* sinkPointer) {
    auto& sink = *static_cast<AnswerSink*>(sinkPointer);
    const std::size_t bytes = size * count;
    if (bytes > sink.limit - sink.body.size()) {
        sink.tooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    try {
        // An announced length is room made once: growing by doubling would hold up to twice a
        // large answer (libcurl refuses one announced over the limit).
        curl_off_t announced = -1;
        if (!sink.sized &&
            sink.curl.easyGetinfo(sink.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                CURLE_OK &&
            announced > 0 && static_cast<std::size_t>(announced) <= sink.limit)
            sink.body.reserve(static_cast<std::size_t>(announced));
        sink.sized = true;
        sink.body.append(data, bytes);
        return bytes;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Ends a transfer on which no byte has moved either way for the whole timeout. libcurl's own
// low-speed check averages over the last seconds, so the request's bytes just sent would keep a
// short timeout from firing for seconds after it.
struct StallWatch {
    std::chrono::milliseconds limit;
    std::chrono::steady_clock::time_point lastMove = std::chrono::steady_clock::now();
    curl_off_t moved = 0;
    bool stalled = false;
};

int watchProgress(void* watchPointer, curl_off_t, curl_off_t received, curl_off_t,
                  curl_off_t sent) {
    auto& watch = *static_cast<StallWatch*>(watchPointer);
    const auto now = std::chrono::steady_clock::now();
    if (received + sent != watch.moved) {
        watch.moved = received + sent;
        watch.lastMove = now;
        return 0;
    }
    if (now - watch.lastMove < watch.limit)
        return 0;
    watch.stalled = true;
    return 1; // libcurl ends the transfer as aborted
}

// False when the file cannot be opened, with out left as it was. An empty file gives true and an
// empty text.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

struct HeaderList {
    const CurlLibrary& curl;
    curl_slist* list = nullptr;
    ~HeaderList() { curl.slistFreeAll(list); }
    bool add(const char* header) {
        curl_slist* next = curl.slistAppend(list, header);
        if (!next)
            return false;
        list = next;
        return true;
    }
};

// The system's trusted CAs, from libcurl's own bundle; empty when libcurl names no bundle or it
// cannot be read.
std::string readSystemCas() {
    std::string system;
    const CurlLibrary* curl = curlLibrary();
    if (CURL* easy = curl ? curl->easyInit() : nullptr) {
        char* path = nullptr;
        if (curl->easyGetinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path)
            readFile(path, system);
        curl->easyCleanup(easy);
    }
    return system;
}

// The system's trusted CAs, read once for the process.
const std::shared_ptr<const std::string>& systemCas() {
    static const auto bundle = std::make_shared<const std::string>(readSystemCas());
    return bundle;
}

// Every option of one exchange; headers, cas and answer must outlive the transfer.
void configure(const CurlLibrary& curl, CURL* easy, const HttpRequestOptions& o, const String& url,
               curl_slist* headers, curl_blob& cas, AnswerSink* answer, StallWatch* stall) {
    curl.easySetopt(easy, CURLOPT_URL, url.text());
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Never follow a secure request to a plain address.
    curl.easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, o.secure ? "https" : "http,https");
    curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl.easySetopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An aborted request must not wait for a slow name lookup to end.
    curl.easySetopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    curl.easySetopt(easy, CURLOPT_USERAGENT, o.userAgent.text());
    if (o.get) {
        curl.easySetopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl.easySetopt(easy, CURLOPT_POST, 1L);
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, o.body.text());
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(o.body.length()));
    }
    if (o.timeout.count() > 0) {
        curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.timeout.count()));
        // A stall of the whole timeout in either direction ends the transfer.
        curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, watchProgress);
        curl.easySetopt(easy, CURLOPT_XFERINFODATA, stall);
    }
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (const CaStore* store = CaStore::forBundle(o.trustedCas ? o.trustedCas : systemCas())) {
        // libcurl reads no CA file of its own: the connection trusts the store alone.
        curl.easySetopt(easy, CURLOPT_CAINFO, nullptr);
        curl.easySetopt(easy, CURLOPT_CAPATH, nullptr);
        curl.easySetopt(easy, CURLOPT_SSL_CTX_FUNCTION, CaStore::installInto);
        curl.easySetopt(easy, CURLOPT_SSL_CTX_DATA, store);
    } else if (o.trustedCas) {
        cas.data = const_cast<char*>(o.trustedCas->data());
        cas.len = o.trustedCas->size();
        cas.flags = CURL_BLOB_NOCOPY;
        curl.easySetopt(easy, CURLOPT_CAINFO_BLOB, &cas);
    }
    if (o.server) {
        curl.easySetopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
        curl.easySetopt(easy, CURLOPT_USERNAME, o.server->user.text());
        curl.easySetopt(easy, CURLOPT_PASSWORD, o.server->password.text());
    }
    if (o.proxy) {
        curl.easySetopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        curl.easySetopt(easy, CURLOPT_PROXYUSERNAME, o.proxy->user.text());
        curl.easySetopt(easy, CURLOPT_PROXYPASSWORD, o.proxy->password.text());
    }
    // Refuses an announced length at once; appendAnswer refuses one that was not announced.
    curl.easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxAnswerBytes));
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, appendAnswer);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, answer);
}

} // namespace

HttpRequest::~HttpRequest() {
    releaseMulti();
}

void HttpRequest::releaseMulti() {
    std::lock_guard<std::mutex> guard(multiLock_);
    if (multi_)
        curlLibrary()->multiCleanup(multi_);
    multi_ = nullptr;
}

void HttpRequest::abort() {
    aborted_ = true;
    std::lock_guard<std::mutex> guard(multiLock_);
    if (multi_)
        curlLibrary()->multiWakeup(multi_);
}

String HttpRequest::urlFor(const HttpRequestOptions& o) {
    if (!validHost(o.host.view()) || o.port == 0 || o.port > 65535)
        return String();
    // The port is written even when it is the scheme's default.
    return formatted("%s://%s:%u%s", o.secure ? "https" : "http", o.host.text(), o.port,
                     encodedPath(o.path.view()).c_str());
}

std::shared_ptr<const std::string> HttpRequest::trustBundleWith(const String& extraCaFile,
                                                                String& error) {
    std::string extra;
    if (!readFile(extraCaFile.str(), extra)) {
        error = formatted("cannot read the CA file %s", extraCaFile.text());
        return nullptr;
    }
    if (extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
        error = formatted("the CA file %s holds no PEM certificate", extraCaFile.text());
        return nullptr;
    }
    // Read here rather than through systemCas, which would keep a second copy of the system's
    // bundle for a process whose requests all trust this one. Without a system bundle only the
    // extra CA is trusted.
    const std::string system = readSystemCas();
    const bool joined = system.empty() || system.back() == '\n';
    // Built at its final size: the bundle is kept for the process.
    std::string bundle;
    bundle.reserve(system.size() + (joined ? 0 : 1) + extra.size());
    bundle += system;
    if (!joined)
        bundle += '\n';
    bundle += extra;
    return std::make_shared<const std::string>(std::move(bundle));
}

// Runs the transfer on the multi handle, which abort can wake up at once.
int HttpRequest::transfer(void* easyHandle, std::chrono::milliseconds pollStep) {
    const CurlLibrary& curl = *curlLibrary();
    auto* multi = static_cast<CURLM*>(multi_);
    CURL* easy = easyHandle;
    if (curl.multiAddHandle(multi, easy) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    for (;;) {
        if (aborted_) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl.multiPerform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            CURLMsg* done = curl.multiInfoRead(multi, &left);
            result = done && done->msg == CURLMSG_DONE ? done->data.result : CURLE_GOT_NOTHING;
            break;
        }
        curl.multiPoll(multi, nullptr, 0, static_cast<int>(pollStep.count()), nullptr);
    }
    curl.multiRemoveHandle(multi, easy);
    return result;
}

HttpResponse HttpRequest::perform(const HttpRequestOptions& o) {
    HttpResponse response;
    String url = urlFor(o);
    if (url.isEmpty()) {
        response.error = InternetError::InvalidUrl;
        return response;
    }
    // libcurl is loaded here, on the request's thread, rather than where the request is made.
    const CurlLibrary* library = curlLibrary();
    {
        std::lock_guard<std::mutex> guard(multiLock_);
        if (library && !multi_)
            multi_ = library->multiInit();
    }
    if (!multi_) {
        response.error = InternetError::OutOfHandles;
        return response;
    }
    const CurlLibrary& curl = *library;
    CURL* easy = curl.easyInit();
    HeaderList headers{curl};
    if (!easy || !headers.add("Content-Type: application/x-www-form-urlencoded") ||
        !headers.add("Accept: */*") || !headers.add("Pragma: no-cache") ||
        !headers.add("Cache-Control: no-cache") || !headers.add("Expect:")) {
        curl.easyCleanup(easy);
        response.error = InternetError::OutOfHandles;
        return response;
    }

    curl_blob cas{};
    AnswerSink sink{response.body, o.maxAnswerBytes, curl, easy};
    StallWatch stall{o.timeout};
    configure(curl, easy, o, url, headers.list, cas, &sink, &stall);
    // A timeout under a second is seen when it is over, not at the next whole second.
    const std::chrono::milliseconds second = std::chrono::seconds(1);
    const auto pollStep = o.timeout.count() > 0 ? std::min(o.timeout, second) : second;
    auto result = static_cast<CURLcode>(transfer(easy, pollStep));
    if (sink.tooLarge)
        result = CURLE_FILESIZE_EXCEEDED;
    else if (stall.stalled)
        result = CURLE_OPERATION_TIMEDOUT;

    CurlOutcome outcome;
    outcome.result = result;
    curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    curl.easyGetinfo(easy, CURLINFO_HTTP_CONNECTCODE, &response.connectStatus);
    curl.easyGetinfo(easy, CURLINFO_SSL_VERIFYRESULT, &outcome.verifyResult);
    curl.easyGetinfo(easy, CURLINFO_OS_ERRNO, &outcome.osErrno);
    long requestBytes = 0;
    curl.easyGetinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    response.requestSent = requestBytes > 0;
    outcome.connectCode = response.connectStatus;
    curl.easyCleanup(easy);
    releaseMulti();
    response.error = internetErrorFor(outcome);
    if (response.error != 0)
        std::string().swap(response.body); // nothing of a failed answer is kept
    return response;
}
