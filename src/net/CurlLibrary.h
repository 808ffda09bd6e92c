#pragma once

#include <curl/curl.h>

// The libcurl functions the program calls. libcurl is loaded on the first request: with the
// TLS, Kerberos, LDAP and SSH libraries it pulls in, loading it at start took longer than all
// the rest of the start-up to the first window.
struct CurlLibrary {
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_wakeup) multiWakeup;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_version_info) versionInfo;
};

// libcurl, loaded and initialised once, from any thread; null when it cannot be loaded (the
// reason then goes to standard error once).
const CurlLibrary* curlLibrary();
