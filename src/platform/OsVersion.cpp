/*
 * Reads the kernel release through uname and maps a version record to a short token.
 * currentOsVersion yields only Linux or Unknown, so the Windows branches serve records filled in
 * elsewhere. Combinations outside the tables fall through to "dunno".
 */
#include "platform/OsVersion.h"

#include <cstdio>
#include <sys/utsname.h>

namespace {

String windows9xToken(const OsVersion& v) {
    // Windows 9x repeats major and minor in the high word of the build number, so only the low
    // word counts: 0x040A08AE gives 2222, which with version 4.10 is "98SE".
    unsigned build = v.build & 0xFFFF;
    if (v.major != 4)
        return "dunno";
    if (v.minor < 10) {
        if (build == 950)
            return "95";
        if (build >= 951 && build <= 1080)
            return "95SP1";
        if (build > 1080)
            return "95OSR2";
        return "dunno";
    }
    if (v.minor == 10) {
        if (build == 1998)
            return "98";
        if (build >= 1999 && build <= 2182)
            return "98SP1";
        if (build >= 2183)
            return "98SE";
        return "dunno";
    }
    if (v.minor == 90)
        return "ME";
    return "dunno";
}

String windowsNtToken(const OsVersion& v) {
    if (v.major == 3 && v.minor == 51)
        return "NT3.51";
    if (v.major == 4 && v.minor == 0)
        return "NT4";
    if (v.major == 5 && v.minor == 0)
        return "2k";
    if (v.major == 5 && v.minor == 1)
        return "XP";
    return "dunno";
}

} // namespace

OsVersion currentOsVersion() {
    OsVersion v;
    utsname name{};
    if (uname(&name) != 0)
        return v;
    unsigned major = 0;
    unsigned minor = 0;
    // Both numbers must parse: "6.8.0-generic" gives 6 and 8, and the rest is ignored. Reading
    // into locals keeps the record at its defaults when only one is found.
    if (std::sscanf(name.release, "%u.%u", &major, &minor) != 2)
        return v;
    v.family = OsVersion::Family::Linux;
    v.major = major;
    v.minor = minor;
    return v;
}

String osTokenFor(const OsVersion& v) {
    // Having no default label lets the compiler warn when a new family is not handled.
    switch (v.family) {
    case OsVersion::Family::Windows9x:
        return windows9xToken(v);
    case OsVersion::Family::WindowsNt:
        return windowsNtToken(v);
    case OsVersion::Family::WindowsCe:
        return "CE";
    case OsVersion::Family::Linux:
        return formatted("Linux%u.%u", v.major, v.minor);
    case OsVersion::Family::Unknown:
        break;
    }
    return "dunno";
}
