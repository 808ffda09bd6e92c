#pragma once

#include "core/String.h"

#include <optional>
#include <string_view>

class DataProtection;

// The command line a program leaves the copy that restarts it: "<prm><upg>1</upg>" and, for a
// user with a login name and a password, "<cn>…</cn><pwd>…</pwd></prm>", both protected for the
// current user and written as hexadecimal digits, so that neither shows on a command line.
namespace restart_parameters {

inline constexpr std::string_view kPrefix = "<prm><upg>1</upg>";

bool looksLike(std::string_view argument);

// The prefix alone when either is empty, or when they cannot be protected.
String build(std::string_view cn, std::string_view password, const DataProtection& protection);

struct Credentials {
    String cn;
    String password;
};

// The login name and the password handed over; none when either is missing or cannot be
// unprotected.
std::optional<Credentials> read(std::string_view parameters, const DataProtection& protection);

} // namespace restart_parameters
