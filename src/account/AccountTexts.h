#pragma once

// Shown when a request of the account panels could not reach the service after its retries.
inline constexpr const char* kNoConnectionText =
    "could not connect to zup service...\r\nplease try again\r\n";
inline constexpr const char* kVerificationMismatchText =
    "please re-enter your password\nverification mismatch\r\n";
