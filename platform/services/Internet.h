#pragma once
// The internet client: a root handle made with an agent name and proxy
// settings, resources opened by URL, their bytes read in pieces, and the
// reply's status line and headers asked for, in the way of the system's
// internet functions.
//
// Opening a URL waits for the whole reply (HTTP or HTTPS, redirects followed)
// while the user's input is held off: windows still paint, but no click or key
// starts a command meanwhile. The wait and the reply's size are bounded
// (InternetLimits); past either the open fails. A failed call answers null or
// false and InternetLastError() / InternetLastErrorText() say why.
#include "platform/rtl/Types.h"

#include <string>

struct TInternetHandleTag;
using HINTERNET = TInternetHandleTag*;

// Access types of InternetOpen.
inline constexpr Cardinal INTERNET_OPEN_TYPE_PRECONFIG = 0, INTERNET_OPEN_TYPE_DIRECT = 1,
                          INTERNET_OPEN_TYPE_PROXY = 3;
// Flags of InternetOpenUrl: a reply that is never kept in a cache (there is none here).
inline constexpr Cardinal INTERNET_FLAG_RELOAD = 0x80000000u;
// Information levels of HttpQueryInfo.
inline constexpr Cardinal HTTP_QUERY_CONTENT_TYPE = 1, HTTP_QUERY_CONTENT_LENGTH = 5, HTTP_QUERY_STATUS_CODE = 19,
                          HTTP_QUERY_STATUS_TEXT = 20, HTTP_QUERY_RAW_HEADERS_CRLF = 22;
// Error codes of InternetLastError.
inline constexpr Cardinal ERROR_INTERNET_TIMEOUT = 12002, ERROR_INTERNET_INTERNAL_ERROR = 12004,
                          ERROR_INTERNET_INVALID_URL = 12005, ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006,
                          ERROR_INTERNET_NAME_NOT_RESOLVED = 12007, ERROR_INTERNET_OPERATION_CANCELLED = 12017,
                          ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018, ERROR_INTERNET_CANNOT_CONNECT = 12029,
                          ERROR_INTERNET_CONNECTION_ABORTED = 12030, ERROR_INTERNET_CONNECTION_RESET = 12031,
                          ERROR_INTERNET_SECURITY_FAILURE = 12157, ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152,
                          ERROR_HTTP_REDIRECT_FAILED = 12156, ERROR_INTERNET_REPLY_TOO_LARGE = 12900,
                          ERROR_HTTP_HEADER_NOT_FOUND = 12150;

// The bounds of every open: the whole wait for one reply, and its body's size.
struct TInternetLimits {
  Integer TimeoutMs = 30000;
  Int64 MaxReplyBytes = Int64(32) << 20;
  Integer MaxRedirects = 10;
};
extern TInternetLimits InternetLimits;

// The root handle. PRECONFIG uses the system's proxy settings (the
// environment's proxy variables here), DIRECT none, PROXY the one named in
// Proxy ("host:port"); ProxyBypass lists hosts reached directly (separated by
// ";" or spaces). Loopback addresses are always reached directly.
HINTERNET InternetOpen(const std::string& Agent, Cardinal AccessType, const std::string& Proxy,
                       const std::string& ProxyBypass, Cardinal Flags);
// Opens an http or https URL through the root handle; Headers are extra
// request header lines ("Name: value", separated by CRLF). Null when no
// reply came (no network, no such host, refused, timed out, too large).
// A reply with an error status opens like any other: HttpQueryInfo tells.
HINTERNET InternetOpenUrl(HINTERNET Internet, const std::string& Url, const std::string& Headers, Cardinal Flags,
                          NativeUInt Context);
// Up to ToRead bytes of the reply's body from where the last read ended;
// Read is 0 at the end.
bool InternetReadFile(HINTERNET File, void* Buffer, Cardinal ToRead, Cardinal& Read);
// The status code or text, a header, or all headers of an opened URL's reply.
bool HttpQueryInfo(HINTERNET File, Cardinal InfoLevel, std::string& Value);
// Frees a handle (a root handle frees those opened through it).
bool InternetCloseHandle(HINTERNET Handle);

Cardinal InternetLastError();
const std::string& InternetLastErrorText();
