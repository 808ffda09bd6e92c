#pragma once

#include "core/String.h"

// The system's text for an error number in US English, whatever language the user reads;
// empty when the system has none for it.
String systemErrorText(int error);
