#pragma once

#include "core/String.h"

class XmlNode;

// Contact names for numbers, as messages and recipients are shown. contacts is the contact tree
// (every Contact below it counts); element is anything with an msisdn child.

// The name of the first contact whose number ends with the last 8 characters of the element's
// number; otherwise "#" and the last 4 characters (short form) or the number itself.
String nameByNumberTail(const XmlNode& contacts, const XmlNode& element, bool shortForm);
// The same, matching on the national part of the number (without its country code).
String nameByNationalNumber(const XmlNode& contacts, const XmlNode& element, bool shortForm);
// "[...]" for a message with two or more recipients, else the first recipient's name.
String recipientsSummary(const XmlNode& contacts, const XmlNode& message, bool shortForm);
