#pragma once

#include "core/String.h"

// The internet error codes a request can fail with, numbered as the service client has always
// numbered them, and the texts shown for them.
namespace InternetError {
inline constexpr unsigned OutOfHandles = 12001;
inline constexpr unsigned Timeout = 12002;
inline constexpr unsigned InternalError = 12004;
inline constexpr unsigned InvalidUrl = 12005;
inline constexpr unsigned UnrecognizedScheme = 12006;
inline constexpr unsigned NameNotResolved = 12007;
inline constexpr unsigned InvalidOption = 12009;
inline constexpr unsigned LoginFailure = 12015;
inline constexpr unsigned OperationCancelled = 12017;
inline constexpr unsigned CannotConnect = 12029;
inline constexpr unsigned ConnectionAborted = 12030;
inline constexpr unsigned ConnectionReset = 12031;
inline constexpr unsigned ForceRetry = 12032;
inline constexpr unsigned SecCertDateInvalid = 12037;
inline constexpr unsigned SecCertCnInvalid = 12038;
inline constexpr unsigned InvalidCa = 12045;
inline constexpr unsigned InvalidServerResponse = 12152;
inline constexpr unsigned RedirectFailed = 12156;
inline constexpr unsigned SecurityChannelError = 12157;
inline constexpr unsigned SecInvalidCert = 12169;
// Our own: an answer over the largest the client keeps (HttpRequestOptions::maxAnswerBytes).
inline constexpr unsigned AnswerTooLarge = 12190;
} // namespace InternetError

// The text for an internet error code; "undocumented wininet error" for a code without one.
String internetErrorText(unsigned code);

// "comms error\r\n" followed by the code's text: what the user sees when a request fails.
String commsErrorText(unsigned code);
