#pragma once

#include "core/String.h"
#include "platform/Clock.h"

// The program's version, sent to the service and shown on the login panel.
inline constexpr const char* kProgramVersion = "2.2.5.1";

// The local date and time as "yyyy-mm-dd hh:mm:ss", the form the service uses too.
String nowText(const Clock& clock = systemClock());

// "m/d @ h:mm" for a date-time text of that form; empty for an empty text.
String shortDateText(const String& dateTime);
