#pragma once

#include "core/String.h"

// The program's version, sent to the service and shown on the login panel.
inline constexpr const char* kProgramVersion = "2.2.5.1";

struct LocalTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "yyyy-mm-dd hh:mm:ss", the form the service uses too.
String dateTimeText(const LocalTime& t);

// "m/d @ h:mm" for a date-time text of that form; empty for an empty text.
String shortDateText(const String& dateTime);
