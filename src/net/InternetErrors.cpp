/*
 * Turns internet error codes into the texts shown to the user, by a binary search in a constant
 * table sorted by code. Codes without an entry share one fallback text, so a caller gets something
 * to show for any number.
 */
#include "net/InternetErrors.h"

#include <algorithm>
#include <iterator>

namespace {

// The texts are string literals, so the table can be constexpr and needs no setup before its first
// use.
struct ErrorText {
    unsigned code;
    const char* text;
};

// Sorted by code.
constexpr ErrorText kTexts[] = {
    {12001, "no more handles could be created"},
    {12002, "the request has timed out"},
    {12003, "the server returned an extended error"},
    {12004, "internal wininet error"},
    {12005, "the url could not be retrieved\r\ninvalid url"},
    {12006, "the url scheme could not be recognized or is not supported"},
    {12007, "the server name could not be resolved"},
    {12008, "the tcp/ip protocol could not be found"},
    {12009, "a request specified an invalid option"},
    {12010, "the length of an option specified\r\nin a request has an incorrect length"},
    {12011, "a request specified an option that cannot be set"},
    {12012, "wininet has been shut down"},
    {12013, "incorrect user name"},
    {12014, "incorrect password"},
    {12015, "login failure"},
    {12016, "a request specified an invalid operation"},
    {12017, "the requested operation was cancelled"},
    {12018, "a request supplied a handle of the wrong type"},
    {12019, "a request supplied a handle in the wrong state"},
    {12020, "this request cannot be made through a proxy"},
    {12021, "a required registry value not found"},
    {12022, "a required registry parameter is invalid"},
    {12023, "direct network access denied"},
    {12024, "zero context value supplied"},
    {12025, "asynchronous request without callback"},
    {12026, "one or more requests already pending"},
    {12027, "the format of the request is invalid"},
    {12028, "requested item could not be located"},
    {12029, "could not connect to server"},
    {12030, "connection with server terminated"},
    {12031, "connection with server reset"},
    {12032, "wininet should retry"},
    {12033, "invalid proxy request"},
    {12036, "request failed because the handle exists"},
    {12037, "certificate date invalid"},
    {12038, "certificate common name invalid"},
    {12039, "connection to secure server"},
    {12040, "redirecting from secure to non-secure server"},
    {12041, "some content recieved not from secure server"},
    {12042, "posting data to non-secure server"},
    {12043, "posting data to non-secure server"},
    {12150, "http header not found"},
    {12151, "the server did not return headers"},
    {12152, "invalid server response"},
    {12153, "return header is invalid"},
    {12154, "invalid query request"},
    {12155, "header exists"},
    {12156, "redirect failed"},
    {12190, "the answer is too large (over 16 MiB)"},
};

} // namespace

String internetErrorText(unsigned code) {
    // The search relies on the order of the table: an entry added out of order could be missed, or
    // hide others. It yields the first entry whose code is not below the one sought. For 12034
    // that is the entry of 12036, so the comparison below fails and the fallback is returned; for
    // 12029 the codes match.
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                               [](const ErrorText& e, unsigned c) { return e.code < c; });
    // The end is tested first, since a code above the last entry, such as 12200, leaves nothing to
    // dereference.
    if (it == std::end(kTexts) || it->code != code)
        return "undocumented wininet error";
    return it->text;
}

// An unknown code still gets the heading, followed by the fallback text. RequestWorker stores this
// result as its error text and may show it.
String commsErrorText(unsigned code) {
    return formatted("comms error\r\n%s", internetErrorText(code).text());
}
