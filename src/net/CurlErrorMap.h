#pragma once

// What a finished libcurl transfer reported, in plain numbers.
struct CurlOutcome {
    int result = 0;        // CURLcode
    long verifyResult = 0; // CURLINFO_SSL_VERIFYRESULT (an X509_V_ERR code)
    long osErrno = 0;      // CURLINFO_OS_ERRNO
    long connectCode = 0;  // CURLINFO_HTTP_CONNECTCODE: a proxy's answer to CONNECT
};

// The internet error code that means the same as the outcome; 0 for success.
unsigned internetErrorFor(const CurlOutcome& outcome);
