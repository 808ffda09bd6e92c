#pragma once

#include "core/String.h"

class AnswerHost;
class XmlNode;

// The gate every parsed answer passes: the result code with its texts, then the session and
// account data of the answer copied into the session record. True when the answer is usable
// and successful.
bool processAnswer(AnswerHost& host, const XmlNode& root, bool showErrors);

// "never", "30s" ... "1hr" for the away times the setup offers; empty for any other.
String followTimeText(int thresholdSeconds);

inline constexpr const char* kCommsErrorText = "comms error\r\n";
