#pragma once

#include "core/String.h"

// The mobile number a message text starts with, when the user typed one as the recipient: at
// least ten characters before the first space, no letters or punctuation, a national number
// (leading "0") of nine or more digits or a known country code with nine or more after it.
// Returned without a leading "+"; empty when the text starts with no such number.
String typedNumberOf(const String& text);
