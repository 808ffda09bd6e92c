/*
 * Loads libcurl at run time and hands out one table of its functions for the whole process, or
 * null when the library cannot be used.
 */
#include "net/CurlLibrary.h"

#include "platform/SystemLibrary.h"

#include <cstdio>
#include <optional>

namespace {

std::optional<CurlLibrary> load() {
    SystemLibrary library("libcurl.so.4");
    CurlLibrary c{};
    // Kept out of the table because it is called just once, below.
    decltype(&curl_global_init) globalInit = nullptr;
    // The chain stops at the first name that does not resolve, and a partly filled table is never
    // handed out.
    const bool complete = library.resolve(globalInit, "curl_global_init") &&
                          library.resolve(c.easyInit, "curl_easy_init") &&
                          library.resolve(c.easySetopt, "curl_easy_setopt") &&
                          library.resolve(c.easyGetinfo, "curl_easy_getinfo") &&
                          library.resolve(c.easyCleanup, "curl_easy_cleanup") &&
                          library.resolve(c.multiInit, "curl_multi_init") &&
                          library.resolve(c.multiAddHandle, "curl_multi_add_handle") &&
                          library.resolve(c.multiRemoveHandle, "curl_multi_remove_handle") &&
                          library.resolve(c.multiPerform, "curl_multi_perform") &&
                          library.resolve(c.multiPoll, "curl_multi_poll") &&
                          library.resolve(c.multiWakeup, "curl_multi_wakeup") &&
                          library.resolve(c.multiInfoRead, "curl_multi_info_read") &&
                          library.resolve(c.multiCleanup, "curl_multi_cleanup") &&
                          library.resolve(c.slistAppend, "curl_slist_append") &&
                          library.resolve(c.slistFreeAll, "curl_slist_free_all") &&
                          library.resolve(c.versionInfo, "curl_version_info");
    // The order matters: globalInit may still be null unless everything resolved. libcurl needs
    // this call before its other functions are used.
    if (!complete || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "pelmix: libcurl: %s\n",
                     complete ? "it does not initialise" : library.error().c_str());
        return std::nullopt;
    }
    return c;
}

} // namespace

const CurlLibrary* curlLibrary() {
    // Initialised on the first call, once even if several threads arrive together. A failed load
    // is kept too, so it is neither retried nor reported again.
    static const std::optional<CurlLibrary> library = load();
    return library ? &*library : nullptr;
}
