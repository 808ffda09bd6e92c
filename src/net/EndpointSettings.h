#pragma once

#include "core/String.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Where the service is reached: the home host, the ports for plain and secure requests, and an
// extra CA that is trusted besides the system's (so that a local service with its own CA and
// unprivileged ports can be used). TLS verification itself is never optional.
//
// Every request goes over TLS unless plain requests are allowed: the session key then never
// travels in clear.
//
// Read from the environment (PELMIX_HOME_HOST, PELMIX_HTTP_PORT, PELMIX_HTTPS_PORT,
// PELMIX_CA_FILE, PELMIX_SEAL_URL, PELMIX_ALLOW_PLAIN_HTTP=1), then from the command line
// (--home-host, --http-port, --https-port, --ca-file, --seal-url, each as "--name=value" or
// "--name value"; --allow-plain-http alone), which wins. Other arguments are left for the
// program.
class EndpointSettings {
public:
    String homeHost = "127.0.0.1";
    unsigned plainPort = 80;
    unsigned securePort = 443;
    String extraCaFile;
    // The payment site seal's verification page; empty for the home host's own.
    String sealUrl;
    // Requests that need no secret go over plain HTTP, for a service without TLS on those pages.
    bool allowPlainHttp = false;

    using Environment = std::function<const char*(const char* name)>;

    // False with a message for the user on a bad value or an unreadable CA file.
    bool load(const std::vector<std::string>& args, const Environment& env, String& error);
    // How many arguments one of the options that load reads takes up, starting at arg: 1 for
    // "--name=value" or a switch, 2 for "--name" followed by its value; 0 when arg is none of
    // them.
    static int optionLength(std::string_view arg);

    // Sets the extra CA file and loads the trusted CAs; false with a message when unreadable.
    bool setExtraCaFile(const String& path, String& error);

    unsigned portFor(bool secure) const { return secure ? securePort : plainPort; }
    // Whether a request the caller would send plain goes over TLS.
    bool sendsOverTls(bool secure) const { return secure || !allowPlainHttp; }
    // The seal's verification page: sealUrl, else "/seal.asp" on the home host over HTTPS.
    String sealVerificationUrl() const;

    // The system's trusted CAs followed by the extra CA, as PEM; null without an extra CA (the
    // system's store is used as it is).
    std::shared_ptr<const std::string> trustedCas() const { return trustedCas_; }

private:
    std::shared_ptr<const std::string> trustedCas_;
};
