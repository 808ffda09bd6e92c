/*
 * Takes a leading phone number out of a message text by a chain of checks, with an empty string as
 * the answer when one fails.
 */
#include "messaging/TypedNumber.h"

#include "core/CountryTable.h"

namespace {

constexpr std::string_view notInNumbers = "abcdefghijklmnopqrstuvwxyz!@#$%^&*()_-=-/'|\\<>,.?/`~";
constexpr int minimumDigits = 9;

} // namespace

String typedNumberOf(const String& text) {
    const int space = text.findChar(' ', 1);
    if (space < 10)
        return String();
    String number = text.left(space);
    // The rejected set lists letters in lower case only.
    number.toLower();
    if (number.findFirstOf(notInNumbers) >= 0)
        return String();
    if (number.charAt(0) == '+')
        number = number.mid(1);
    if (number.charAt(0) == '0')
        return number.length() >= minimumDigits ? number : String();
    // With code 49, 491701234567 leaves ten digits and passes.
    const String code = CountryTable::dialCodeForNumber(number.view());
    if (code.isEmpty() || number.length() - code.length() < minimumDigits)
        return String();
    return number;
}
