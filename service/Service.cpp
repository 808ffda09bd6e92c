#include "Service.h"

#include "Answer.h"
#include "Certificates.h"
#include "Connections.h"
#include "ContactsPage.h"
#include "ContentPages.h"
#include "Delivery.h"
#include "DeliveryLoop.h"
#include "MessagePages.h"
#include "Page.h"
#include "PaymentPages.h"
#include "PollPage.h"
#include "ProfilePage.h"
#include "ServiceContext.h"
#include "SessionPages.h"
#include "Stores.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <httplib.h>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr size_t maxPayload = 4 * 1024 * 1024;

// Called once for each server. The pages keep using context, so it has to outlive both.
void registerPages(httplib::Server& server, ServiceContext& context) {
    server.set_payload_max_length(maxPayload);
    // The library refuses long form bodies itself; the client still gets an envelope.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Status 413 is an oversized body and 414 an overlong address. Both become 200 with a
        // refusal inside; other error statuses pass through unchanged.
        if (response.status == 413 || response.status == 414) {
            response.status = 200;
            sendAnswer(response, refusal(rc::tooLarge, "request too large"));
        }
    });
    registerSessionPages(server, context);
    registerPollPage(server, context);
    registerMessagePages(server, context);
    registerContactsPage(server, context);
    registerProfilePage(server, context);
    registerPackagePages(server, context);
    registerContentPages(server, context);
}

// Every connection holds a descriptor: allow as many as the system lets this user have.
void raiseFileLimit() {
    // Raises the soft limit to the hard one, which needs no privilege. A failure is ignored and
    // the old limit stays.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
}

// Returns the port really bound, or a negative number on failure. Port 0 lets the system choose,
// so the result can differ from the argument.
int bindPort(httplib::Server& server, const std::string& address, int port) {
    if (port == 0)
        return server.bind_to_any_port(address);
    return server.bind_to_port(address, port) ? port : -1;
}

} // namespace

int runService(ServeOptions options) {
    prepareDataDir(options);
    CertificateFiles certs;
    if (options.certFile.empty())
        certs = ensureCertificates(options.dataDir);
    else
        certs = {options.caFile.empty() ? options.certFile : options.caFile, options.certFile,
                 options.keyFile};

    Stores stores(options.dbPath, options.traceSqlFile);
    ServiceContext context{stores, options};
    raiseFileLimit();
    ConnectionLimits limits;
    AddressCounter addresses(limits.perAddress);
    GuardedServer http(ConnectionGuard{limits, addresses});
    GuardedSecureServer https(certs.certFile.c_str(), certs.keyFile.c_str(),
                              ConnectionGuard{limits, addresses});
    if (!https.is_valid()) {
        std::fprintf(stderr, "zupd: cannot load the certificate %s\n", certs.certFile.c_str());
        return 1;
    }
    registerPages(http, context);
    registerPages(https, context);
    // Card data goes to the secure port only.
    registerPaymentSite(https, context);

    context.httpPort = bindPort(http, options.bindAddress, options.httpPort);
    context.httpsPort = bindPort(https, options.bindAddress, options.httpsPort);
    if (context.httpPort <= 0 || context.httpsPort <= 0) {
        std::fprintf(stderr, "zupd: cannot listen on %s (ports %d, %d)\n",
                     options.bindAddress.c_str(), options.httpPort, options.httpsPort);
        return 1;
    }

    // Signals are taken by one thread, so that the servers stop cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    Delivery delivery(context);
    DeliveryLoop loop(delivery);
    std::thread plain([&] { http.listen_after_bind(); });
    std::thread secure([&] { https.listen_after_bind(); });
    while (!http.is_running() || !https.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // A parent that holds our standard input can stop us by closing it, also when it dies.
    if (options.stopOnStdinEof)
        std::thread([] {
            char buffer[256];
            while (read(0, buffer, sizeof buffer) > 0) {
            }
            kill(getpid(), SIGTERM);
        }).detach();

    std::printf("http_port=%d https_port=%d\nca_file=%s\n", context.httpPort, context.httpsPort,
                std::filesystem::absolute(certs.caFile).c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    context.stopping.raise();
    http.stop();
    https.stop();
    plain.join();
    secure.join();
    return 0;
}
