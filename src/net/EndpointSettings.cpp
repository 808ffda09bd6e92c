#include "net/EndpointSettings.h"

#include "net/HttpRequest.h"

#include <charconv>
#include <string_view>

namespace {

struct Setting {
    const char* option;
    const char* variable;
};

constexpr Setting kHomeHost{"--home-host", "PELMIX_HOME_HOST"};
constexpr Setting kPlainPort{"--http-port", "PELMIX_HTTP_PORT"};
constexpr Setting kSecurePort{"--https-port", "PELMIX_HTTPS_PORT"};
constexpr Setting kCaFile{"--ca-file", "PELMIX_CA_FILE"};
constexpr Setting kSealUrl{"--seal-url", "PELMIX_SEAL_URL"};
constexpr Setting kSettings[] = {kHomeHost, kPlainPort, kSecurePort, kCaFile, kSealUrl};
// A switch: the option alone, or the variable set to 1 (0 or empty leaves it off).
constexpr Setting kAllowPlainHttp{"--allow-plain-http", "PELMIX_ALLOW_PLAIN_HTTP"};

bool parsePort(std::string_view text, unsigned& port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number from 1 to 65535: "80x", "0" and "70000" all fail, and port
    // then keeps its value.
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

bool EndpointSettings::load(const std::vector<std::string>& args, const Environment& env,
                            String& error) {
    if (const char* v = env(kAllowPlainHttp.variable)) {
        const std::string_view value = v;
        if (value != "1" && value != "0" && !value.empty()) {
            error = formatted("%s must be 1 or 0, not %s", kAllowPlainHttp.variable, v);
            return false;
        }
        allowPlainHttp = value == "1";
    }
    String values[std::size(kSettings)];
    bool given[std::size(kSettings)] = {};
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
        if (const char* v = env(kSettings[i].variable)) {
            values[i] = v;
            given[i] = true;
        }
    }
    for (std::size_t a = 0; a < args.size(); ++a) {
        std::string_view arg = args[a];
        if (arg == kAllowPlainHttp.option)
            allowPlainHttp = true;
        for (std::size_t i = 0; i < std::size(kSettings); ++i) {
            std::string_view option = kSettings[i].option;
            if (arg == option) {
                if (a + 1 >= args.size()) {
                    error = formatted("%s needs a value", kSettings[i].option);
                    return false;
                }
                values[i] = String(std::string_view(args[++a]));
                given[i] = true;
            } else if (arg.size() > option.size() && arg.starts_with(option) &&
                       arg[option.size()] == '=') {
                values[i] = String(arg.substr(option.size() + 1));
                given[i] = true;
            }
        }
    }
    if (given[0]) {
        if (values[0].isEmpty()) {
            error = "the home host must not be empty";
            return false;
        }
        homeHost = values[0];
    }
    unsigned* ports[] = {nullptr, &plainPort, &securePort};
    for (std::size_t i = 1; i <= 2; ++i) {
        if (given[i] && !parsePort(values[i].view(), *ports[i])) {
            error = formatted("%s: not a port number: %s", kSettings[i].option, values[i].text());
            return false;
        }
    }
    if (given[4])
        sealUrl = values[4];
    if (given[3] && !values[3].isEmpty())
        return setExtraCaFile(values[3], error);
    return true;
}

int EndpointSettings::optionLength(std::string_view arg) {
    if (arg == kAllowPlainHttp.option)
        return 1;
    for (const Setting& setting : kSettings) {
        const std::string_view option = setting.option;
        if (arg == option)
            return 2;
        if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=')
            return 1;
    }
    return 0;
}

bool EndpointSettings::setExtraCaFile(const String& path, String& error) {
    auto bundle = HttpRequest::trustBundleWith(path, error);
    // The bundle is built before the members change, so a file that fails leaves the earlier path
    // and bundle in place.
    if (!bundle)
        return false;
    extraCaFile = path;
    trustedCas_ = std::move(bundle);
    return true;
}

// An explicit seal URL wins. Otherwise port 8443 is written into the address, while 443 is left
// out as the https default.
String EndpointSettings::sealVerificationUrl() const {
    if (!sealUrl.isEmpty())
        return sealUrl;
    // A host that names its own port keeps it.
    if (homeHost.findChar(':') >= 0 || securePort == 443)
        return formatted("https://%s/seal.asp", homeHost.text());
    return formatted("https://%s:%u/seal.asp", homeHost.text(), securePort);
}
