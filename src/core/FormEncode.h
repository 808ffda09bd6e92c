#pragma once

#include "core/String.h"

// Percent-encoding of a value for a form body or a query: letters, digits, '-', '.' and '_' stay;
// a space becomes %20 (never '+'); every other byte becomes '%' and two upper-case hex digits.
String formEncode(const String& text);
