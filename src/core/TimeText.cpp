/*
 * Formats a local time as a fixed-column text and cuts a short label out of such a text by column.
 */
#include "core/TimeText.h"

#include <cstdlib>

namespace {

// Reads the leading digits at pos like atoi; 0 when there are none.
unsigned fieldAt(const String& text, int pos, int width) {
    return static_cast<unsigned>(std::atoi(text.mid(pos, width).text()));
}

} // namespace

String dateTimeText(const LocalTime& t) {
    return formatted("%u-%.2u-%.2u %.2u:%.2u:%.2u", static_cast<unsigned>(t.year),
                     static_cast<unsigned>(t.month), static_cast<unsigned>(t.day),
                     static_cast<unsigned>(t.hour), static_cast<unsigned>(t.minute),
                     static_cast<unsigned>(t.second));
}

String shortDateText(const String& dateTime) {
    if (dateTime.isEmpty())
        return String();
    // The columns hold only for a four-digit year, as dateTimeText doesn't pad it: "2024-03-07
    // 09:05:00" gives 3, 7, 9 and 5, hence "3/7 @ 9:05".
    unsigned month = fieldAt(dateTime, 5, 2);
    unsigned day = fieldAt(dateTime, 8, 2);
    unsigned hour = fieldAt(dateTime, 11, 2);
    unsigned minute = fieldAt(dateTime, 14, 2);
    String result = formatted("%u/%u @ ", month, day);
    result += formatted(minute < 10 ? "%u:0%u" : "%u:%u", hour, minute);
    return result;
}
