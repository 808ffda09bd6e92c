/*
 * Builds request addresses as plain text by joining a host or base given by the caller, a fixed
 * page path and, for some pages, query values. Values go in exactly as passed, so encoding them is
 * up to the caller. Only overTls works the other way: it takes a finished address apart and puts
 * it together again.
 */
#include "core/ServicePages.h"

#include <string_view>

namespace pages {

namespace {

String onServer(const String& base, const String& directory, const char* page) {
    return formatted("%s%s/%s", base.text(), directory.text(), page);
}

} // namespace

String session(const String& homeHost) {
    return formatted("%s/app/session.asp", homeHost.text());
}

String emailPassword(const String& homeHost, const String& encodedCn) {
    return formatted("%s/app/emailpwd.asp?cn=%s", homeHost.text(), encodedCn.text());
}

String registration(const String& homeHost) {
    return homeHost + "/app/profile.asp";
}

String overTls(const String& url) {
    String rest = url;
    for (const char* scheme : {"http://", "https://"}) {
        if (rest.view().starts_with(scheme))
            rest = rest.mid(static_cast<int>(std::string_view(scheme).size()));
    }
    // The first slash is the end of the host only because the scheme, with its two slashes, is
    // already gone. Without a slash the whole rest is the host and the path stays empty.
    const int slash = rest.findChar('/');
    String host = slash < 0 ? rest : rest.left(slash);
    const String path = slash < 0 ? String() : rest.mid(slash);
    const int bracket = host.findChar(']'); // a literal IPv6 address holds colons of its own
    // Starting at the bracket, "[::1]:81" is cut at index 5 and leaves "[::1]"; a search from 0
    // would stop at index 1.
    const int colon = host.findChar(':', bracket < 0 ? 0 : bracket);
    if (colon >= 0)
        host = host.left(colon);
    return "https://" + host + path;
}

String poll(const String& base, const String& directory) {
    return onServer(base, directory, "poll.asp");
}

String sendMessage(const String& base, const String& directory) {
    return onServer(base, directory, "dsms.asp");
}

String inbox(const String& base, const String& directory) {
    return onServer(base, directory, "inbox.asp");
}

String outbox(const String& base, const String& directory) {
    return onServer(base, directory, "outbox.asp");
}

String contacts(const String& base, const String& directory) {
    return onServer(base, directory, "contacts.asp");
}

String profile(const String& base, const String& directory) {
    return base + directory + "/profile.asp";
}

String packages(const String& base, const String& directory) {
    return onServer(base, directory, "packages.asp");
}

String buy(const String& base, const String& directory) {
    return onServer(base, directory, "buy.asp");
}

String branding(const String& base, const String& directory) {
    return onServer(base, directory, "branding.asp");
}

String validate(const String& secureSite) {
    return formatted("%s/validate.asp", secureSite.text());
}

String pay(const String& secureSite) {
    return formatted("%s/pay.asp", secureSite.text());
}

String paymentPoll(const String& secureSite, const String& tkey) {
    return formatted("%s/poll.asp", secureSite.text()) + formatted("?tkey=%s", tkey.text());
}

String module(const String& homeHost, const String& fileName) {
    return formatted("%s/app/down/ver 1.1/modules/%s", homeHost.text(), fileName.text());
}

// The cn and skey values must arrive percent-encoded, or an '&' inside one would start a new
// parameter.
String help(const String& base, unsigned helpId, const String& encodedCn,
            const String& encodedSkey) {
    return formatted("%s/help/redir.asp?id=%u&cn=%s&skey=%s", base.text(), helpId, encodedCn.text(),
                     encodedSkey.text());
}

} // namespace pages
