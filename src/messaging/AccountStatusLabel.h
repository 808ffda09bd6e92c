#pragma once

#include "core/String.h"

#include <optional>

// The account status line of the compose panel's menu, from the account's subExpiry, credits
// and status texts. Nothing (the label keeps its text) until the service has sent subExpiry.
std::optional<String> accountStatusLabel(const String& subExpiry, const String& credits,
                                         const String& status);
