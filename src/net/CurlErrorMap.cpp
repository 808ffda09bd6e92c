/*
 * Reduces a finished libcurl transfer to one internet error code, without keeping state. The
 * proxy's CONNECT answer is looked at first, then the CURLcode. Two kinds of result are too coarse
 * by themselves and go through a helper: a failed certificate check is split by OpenSSL's verify
 * result, and a failed send or receive by the system's error number.
 */
#include "net/CurlErrorMap.h"

#include "net/InternetErrors.h"

#include <cerrno>
#include <curl/curl.h>
#include <openssl/x509_vfy.h>

namespace {

using namespace InternetError;

unsigned certificateError(long verifyResult) {
    switch (verifyResult) {
    // This function is reached only after verification failed, so OK does not mean success here:
    // the chain passed and the name is what remains.
    case X509_V_OK:
    case X509_V_ERR_UNSPECIFIED: // what libcurl leaves when its own host name check fails
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return SecCertCnInvalid;
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        return SecCertDateInvalid;
    // These all mean that the chain does not lead to a trusted issuer, self-signed certificates
    // included.
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED:
    case X509_V_ERR_INVALID_CA:
        return InvalidCa;
    default:
        return SecInvalidCert;
    }
}

unsigned brokenConnection(long osErrno) {
    // Everything but a reset counts as aborted, also 0, when no system error was recorded.
    return osErrno == ECONNRESET ? ConnectionReset : ConnectionAborted;
}

} // namespace

// The CONNECT test must precede the switch, where the same failure would come out as a broken
// connection. A 407 gives LoginFailure and a 502 CannotConnect; 200, or 0 when there was no
// tunnel, goes on to the switch.
unsigned internetErrorFor(const CurlOutcome& o) {
    // A proxy that refused the tunnel: libcurl reports it as a failed receive.
    if (o.result != CURLE_OK && o.connectCode >= 300)
        return o.connectCode == 407 ? LoginFailure : CannotConnect;
    switch (static_cast<CURLcode>(o.result)) {
    case CURLE_OK:
        return 0;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return UnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
        return InvalidUrl;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
        return NameNotResolved;
    case CURLE_COULDNT_CONNECT:
    case CURLE_INTERFACE_FAILED:
    case CURLE_PROXY:
        return CannotConnect;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return InvalidServerResponse;
    // The transfer ended short of the announced size, which is reported as aborted whatever the
    // system error says.
    case CURLE_PARTIAL_FILE:
        return ConnectionAborted;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_FAIL_REWIND:
        return brokenConnection(o.osErrno);
    case CURLE_OPERATION_TIMEDOUT:
        return Timeout;
    case CURLE_ABORTED_BY_CALLBACK:
        return OperationCancelled;
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_UNKNOWN_OPTION:
        return InvalidOption;
    case CURLE_FILESIZE_EXCEEDED:
        return AnswerTooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
        return RedirectFailed;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return LoginFailure;
    case CURLE_PEER_FAILED_VERIFICATION:
        return certificateError(o.verifyResult);
    // Problems with the issuer or the revocation list file share the code of an untrusted chain.
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
        return InvalidCa;
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return SecInvalidCert;
    // Handshake, cipher, client certificate and engine failures are not told apart.
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return SecurityChannelError;
    default:
        // Out of memory, failed callbacks, and results of protocols never used here.
        return InternalError;
    }
}
