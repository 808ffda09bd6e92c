#pragma once

#include "core/String.h"

// The operating system's family and version, as the user agent reports it.
struct OsVersion {
    enum class Family { Unknown, Windows9x, WindowsNt, WindowsCe, Linux };
    Family family = Family::Unknown;
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
};

// The running system's version; family Unknown when it cannot be read.
OsVersion currentOsVersion();

// The operating-system token of the user agent: "95", "98SE", "XP" ... for Windows, "Linux"
// followed by major.minor of the kernel, "dunno" for anything else.
String osTokenFor(const OsVersion& version);
