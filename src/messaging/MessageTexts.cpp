/*
 * Formats messages and recipients as plain text for files, tips and the viewer, and writes such
 * text to disk. The functions keep no state between calls; names come from the MessagingHost
 * passed in, looked up by national number for a sender and by number tail for a recipient. File
 * texts use CR LF breaks, which writeWholeFile stores byte for byte.
 */
#include "messaging/MessageTexts.h"

#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "messaging/MessagingHost.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace messageTexts {

namespace {

String firstText(const XmlNode& node, const char* name) {
    return nodeText(node.find(name));
}

} // namespace

// The blank line at the end parts this block from the next when several are written one after
// another.
String receivedFileBlock(MessagingHost& names, const XmlNode& message) {
    return formatted("from %s @ %s\r\n\r\nMessage:\r\n========\r\n%s\r\n\r\n",
                     names.nameByNationalNumber(message, false).text(),
                     message.childText("mdt").text(), message.textRef().text());
}

String sentFileBlock(MessagingHost& names, const XmlNode& message) {
    String block = formatted("@ %s\r\nto:\r\n", message.childText("mdt").text());
    for (const XmlNode* recipient : message.findAll("Recipient", "*", "msisdnName")) {
        block += names.nameByNumberTail(*recipient, false);
        block += "\r\n";
    }
    block += "\r\nMessage:\r\n========\r\n";
    block += message.textRef();
    block += "\r\n\r\n";
    return block;
}

String viewerFileText(MessagingHost& names, const XmlNode& message) {
    return formatted("from %s @ %s\r\nMessage:\r\n========\r\n%s",
                     names.nameByNationalNumber(message, false).text(),
                     message.childText("mdt").text(), message.textRef().text());
}

String receivedTip(MessagingHost& names, const XmlNode& message) {
    return formatted("received %s\r\n''%s> %s''", shortDateText(message.childText("mdt")).text(),
                     names.nameByNationalNumber(message, true).text(), message.textRef().text());
}

String sentTip(MessagingHost& names, const XmlNode& message) {
    const String date = shortDateText(message.childText("mdt"));
    const int recipients = recipientCount(message);
    if (recipients >= 2) {
        // Codes "0", "0" and "-2" for three recipients give "delivered 2/3".
        const int delivered = message.findAll("status", "0").count();
        return formatted("sent %s\r\ndelivered %u/%u\r\n''%s''", date.text(),
                         static_cast<unsigned>(delivered), static_cast<unsigned>(recipients),
                         message.textRef().text());
    }
    const XmlNode* recipient = message.find("Recipient");
    const String name = recipient ? names.nameByNumberTail(*recipient, true) : String();
    String code;
    if (const XmlNode* status = message.find("smsStatus"))
        code = status->childText("status");
    // A missing or empty code counts as pending, like a negative one: "-2" is pending, "0"
    // delivered, and "5" an error shown by its short text or, without one, by the code itself.
    const int value = code.isEmpty() ? -1 : std::atoi(code.text());
    if (value == 0)
        return formatted("delivered %s \r\n''%s: %s''", date.text(), name.text(),
                         message.textRef().text());
    if (value < 0)
        return formatted("pending %s \r\n''%s: %s''", date.text(), name.text(),
                         message.textRef().text());
    String reason = firstText(message, "errShortText");
    if (reason.isEmpty())
        reason = code;
    return formatted("error: %s\r\n''%s: %s", reason.text(), name.text(), message.textRef().text());
}

String recipientTip(const XmlNode& recipient) {
    // The most specific text wins: the error, then the status text, then "pending" when the
    // recipient has neither.
    String text = firstText(recipient, "errShortText");
    if (text.isEmpty())
        text = firstText(recipient, "smsStatusText");
    if (text.isEmpty())
        text = "pending";
    return formatted("%s\r\n%s", text.text(),
                     shortDateText(firstText(recipient, "smsStatusDate")).text());
}

String viewerTime(const String& mdt) {
    // For "2002-03-04 14:05:33" this leaves "14:05:33", the second colon cuts it to "14:05", and
    // the first becomes 'h'. A value without a space is taken whole, and a time without a colon is
    // returned as it is.
    String time = mdt.mid(mdt.findChar(' ') + 1);
    const int first = time.findChar(':');
    if (first >= 0) {
        const int second = time.findChar(':', first + 1);
        if (second >= 0)
            time = time.left(second);
        time.setChar(first, 'h');
    }
    return time;
}

int recipientCount(const XmlNode& message) {
    return message.findAll("Recipient").count();
}

String withTextExtension(const String& path) {
    if (path.findChar('.') >= 0)
        return path;
    return path + ".txt";
}

bool writeWholeFile(const String& path, const String& bytes) {
    // Binary mode keeps the breaks as they are, and "w" drops any former content.
    std::FILE* file = std::fopen(path.text(), "wb");
    if (!file)
        return false;
    const auto size = static_cast<std::size_t>(bytes.length());
    const bool written = std::fwrite(bytes.text(), 1, size, file) == size;
    // The reason of the first failure is the one reported.
    const int writeError = errno;
    // Closing flushes the buffered bytes and can fail on its own, for example on a full disk, so
    // success needs both results. It runs after a failed write too, to release the file.
    const bool closed = std::fclose(file) == 0;
    if (!written)
        errno = writeError;
    return written && closed;
}

} // namespace messageTexts
