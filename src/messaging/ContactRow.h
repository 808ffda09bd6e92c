#pragma once

#include "core/String.h"

class XmlNode;

// The row text of a contact in every contact list: the name alone without a number; else the
// name, a tab and the number, national ("0" first) when it carries the user's own dialling code
// (ownDialCode as "+27"), international with "+" otherwise.
String contactRowText(const XmlNode& contact, const String& ownDialCode);
