#pragma once

#include "core/String.h"

class MessagingHost;
class XmlNode;

// The texts made from messages: saved files, hover tips and the viewer's lines.
namespace messageTexts {

// A received message as one block of a saved file.
String receivedFileBlock(MessagingHost& names, const XmlNode& message);
// A sent message as one block of a saved file, its recipients ordered by msisdnName.
String sentFileBlock(MessagingHost& names, const XmlNode& message);
// The viewer's file: the received block with one break less and none at the end.
String viewerFileText(MessagingHost& names, const XmlNode& message);
// The hover tip of a row of the messages list.
String receivedTip(MessagingHost& names, const XmlNode& message);
String sentTip(MessagingHost& names, const XmlNode& message);
// The hover tip of a row of the delivery status list.
String recipientTip(const XmlNode& recipient);
// "14h05" from "2002-03-04 14:05:33".
String viewerTime(const String& mdt);
// The number of Recipient elements below a message.
int recipientCount(const XmlNode& message);
// Appends ".txt" to a path without any ".".
String withTextExtension(const String& path);
// Replaces the file at path by exactly bytes; false with errno set when that fails.
bool writeWholeFile(const String& path, const String& bytes);

} // namespace messageTexts
