/*
 * Chooses the account status line: status bits decide first, and only without a restricting bit
 * does the remaining time show.
 */
#include "messaging/AccountStatusLabel.h"

#include <cstdlib>

namespace {

// Text that isn't a number reads as 0 and gives "payment", as do zero and negative counts.
String creditText(const String& credits) {
    const long long count = std::strtoll(credits.text(), nullptr, 10);
    if (count == 1)
        return "1 zup";
    if (count > 1)
        return formatted("%s zups", credits.text());
    return "payment";
}

String countdownLabel(const String& subExpiry, const String& credit) {
    const long long s = std::strtoll(subExpiry.text(), nullptr, 10);
    if (s <= 0)
        return formatted(":: %s", credit.text());
    // Each unit is cut down to whole ones and the largest non-zero one is shown: 90000 seconds are
    // 25 hours, so 1 day. From 7 days on, only the credit shows.
    const long long m = s / 60, h = m / 60, d = h / 24;
    if (d >= 7)
        return formatted(":: %s", credit.text());
    if (d >= 1)
        return formatted(":: %ud:%s", unsigned(d), credit.text());
    if (h > 0)
        return formatted(":: %uhrs:%s", unsigned(h), credit.text());
    if (m > 0)
        return formatted(":: %um:%s", unsigned(m), credit.text());
    return formatted(":: %us:%s", unsigned(s), credit.text());
}

} // namespace

std::optional<String> accountStatusLabel(const String& subExpiry, const String& credits,
                                         const String& status) {
    if (subExpiry.isEmpty())
        return std::nullopt;
    const String credit = creditText(credits);
    if (status.isEmpty())
        return credits == "-1" ? String("payment") : formatted(":: %s", credit.text());
    const long bits = std::strtol(status.text(), nullptr, 10);
    // The order matters: 10 (8 and 2) is denied, and 6 (2 and 4) must be caught before either bit
    // alone.
    if (bits & 8)
        return String("access denied");
    if ((bits & 2) && (bits & 4))
        return formatted(":: expired :%s", credit.text());
    if (bits & 2)
        return String(":: receive only");
    if (bits & 4)
        return formatted(":: send only :%s", credit.text());
    return countdownLabel(subExpiry, credit);
}
