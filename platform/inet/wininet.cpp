/*
 * Implements the internet client calls over session, connection and request objects kept in the
 * process handle table. InternetOpenA makes a session. InternetConnectA makes a connection under a
 * session, and HttpOpenRequestA makes a request under a connection; each copies the agent, the
 * proxy choice and the credentials down from its parent. InternetOpenUrlA builds a request
 * straight from a session and sends it. A request gathers headers through AddHeaders, goes out
 * with Send, and then serves HttpQueryInfoA and InternetReadFile. Every failure detected here sets
 * the last error and returns NULL or FALSE.
 */
#include "platform/inet/wininet.h"

#include "platform/inet/internet_handles.h"
#include "platform/inet/url_parts.h"

#include <cstring>
#include <string>

using zv::inet::HttpExchange;
using zv::inet::HttpRequest;
using zv::inet::InternetConnection;
using zv::inet::InternetObject;
using zv::inet::InternetSession;
using zv::inet::LookupInternetObject;

namespace {

// Lets a BOOL call set its error and fail in one statement: return Fail(code).
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The handle-returning counterpart of Fail.
HINTERNET FailHandle(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// The request flags this layer honours; nothing is cached, so the cache flags hold as they are.
constexpr DWORD kKnownRequestFlags =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_TRANSFER_ASCII;

// A null pointer gives an empty view, so header arguments are optional. (DWORD)-1 reads up to the
// NUL; any other length is taken exactly, so ("Accept: x", 6) gives "Accept".
std::string_view TextOf(LPCSTR text, DWORD length)
{
    if (!text)
        return {};
    return length == static_cast<DWORD>(-1) ? std::string_view(text) : std::string_view(text, length);
}

} // namespace

// The proxy and bypass arguments are ignored. PRECONFIG only becomes the session's
// useProxySettings flag. The session is inserted with no parent.
HINTERNET InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR, LPCSTR, DWORD dwFlags)
{
    // No asynchronous or offline mode: a session with either would only pretend.
    if ((dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG && dwAccessType != INTERNET_OPEN_TYPE_DIRECT) || dwFlags != 0)
        return FailHandle(ERROR_INVALID_PARAMETER);
    auto session = std::make_shared<InternetSession>(lpszAgent ? lpszAgent : "",
                                                     dwAccessType == INTERNET_OPEN_TYPE_PRECONFIG);
    return zv::inet::InsertInternetObject(nullptr, std::move(session));
}

// Sends at once with an empty body and only returns the handle after Send succeeds. The context
// argument is ignored.
HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR lpszUrl, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                           DWORD dwFlags, DWORD_PTR)
{
    const auto session = LookupInternetObject<InternetSession>(hInternet);
    if (!session)
        return nullptr;
    // Any bit outside kKnownRequestFlags fails: 0x80000001 passes, 0x00000002 does not.
    if (!lpszUrl || (dwFlags & ~kKnownRequestFlags) != 0)
        return FailHandle(ERROR_INVALID_PARAMETER);
    const auto url = zv::inet::ParseUrl(lpszUrl);
    if (!url)
        return FailHandle(ERROR_INTERNET_INVALID_URL);
    if (!zv::inet::IsHttpScheme(url->scheme))
        return FailHandle(ERROR_INTERNET_UNRECOGNIZED_SCHEME);

    HttpExchange exchange;
    // The URL is rebuilt from its parts, and the user information goes separately as Basic
    // credentials.
    exchange.url = zv::inet::BuildRequestUrl(url->scheme, url->host, url->port, url->object);
    exchange.agent = session->agent;
    exchange.useProxySettings = session->useProxySettings;
    exchange.basicAuth = url->hasUserInfo;
    exchange.userName = url->userName;
    exchange.password = url->password;
    auto request = std::make_shared<HttpRequest>(std::move(exchange));
    // Headers are checked before the handle exists, so a bad header leaves nothing to close.
    if (const DWORD error = request->AddHeaders(TextOf(lpszHeaders, dwHeadersLength)))
        return FailHandle(error);
    // Inserted under the session, so closing the session also stops this request.
    HINTERNET handle = zv::inet::InsertInternetObject(session, request);
    if (!handle)
        return nullptr;
    // The handle is closed before the error is set, so the error the caller sees is the send's,
    // not whatever the close leaves.
    if (const DWORD error = request->Send({})) {
        InternetCloseHandle(handle);
        return FailHandle(error);
    }
    return handle;
}

// Only the HTTP service is accepted; flags and context are ignored. Nothing is sent: the
// connection only stores what later requests copy.
HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService, DWORD, DWORD_PTR)
{
    const auto session = LookupInternetObject<InternetSession>(hInternet);
    if (!session)
        return nullptr;
    if (dwService != INTERNET_SERVICE_HTTP)
        return FailHandle(ERROR_INVALID_PARAMETER);
    // A port of 0 becomes 80.
    const INTERNET_PORT port = nServerPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_HTTP_PORT : nServerPort;
    // A bad server name shows here rather than as a failed send later.
    if (!lpszServerName || !zv::inet::ParseUrl(zv::inet::BuildRequestUrl("http", lpszServerName, port, "/")))
        return FailHandle(ERROR_INTERNET_INVALID_URL);
    auto connection = std::make_shared<InternetConnection>();
    connection->agent = session->agent;
    connection->useProxySettings = session->useProxySettings;
    connection->server = lpszServerName;
    connection->port = port;
    // Basic credentials are used only with a non-empty user name; a password alone is stored but
    // not sent.
    connection->basicAuth = lpszUserName && *lpszUserName;
    connection->userName = lpszUserName ? lpszUserName : "";
    connection->password = lpszPassword ? lpszPassword : "";
    return zv::inet::InsertInternetObject(session, std::move(connection));
}

// The version, referrer and accept types are ignored. The request is only built here;
// HttpSendRequestA sends it.
HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName, LPCSTR, LPCSTR,
                           LPCSTR*, DWORD dwFlags, DWORD_PTR)
{
    const auto connection = LookupInternetObject<InternetConnection>(hConnect);
    if (!connection)
        return nullptr;
    if ((dwFlags & ~kKnownRequestFlags) != 0)
        return FailHandle(ERROR_INVALID_PARAMETER);
    HttpExchange exchange;
    // A null or empty verb becomes GET.
    exchange.method = lpszVerb && *lpszVerb ? lpszVerb : "GET";
    // The scheme is always http, and a null object name becomes "/".
    exchange.url = zv::inet::BuildRequestUrl("http", connection->server, connection->port,
                                             lpszObjectName ? lpszObjectName : "/");
    exchange.agent = connection->agent;
    exchange.useProxySettings = connection->useProxySettings;
    exchange.basicAuth = connection->basicAuth;
    exchange.userName = connection->userName;
    exchange.password = connection->password;
    return zv::inet::InsertInternetObject(connection, std::make_shared<HttpRequest>(std::move(exchange)));
}

// HTTP_ADDREQ_FLAG_ADD is the only modifier accepted, and it must be alone.
BOOL HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength, DWORD dwModifiers)
{
    const auto request = LookupInternetObject<HttpRequest>(hRequest);
    if (!request)
        return FALSE;
    if (!lpszHeaders || dwModifiers != HTTP_ADDREQ_FLAG_ADD)
        return Fail(ERROR_INVALID_PARAMETER);
    if (const DWORD error = request->AddHeaders(TextOf(lpszHeaders, dwHeadersLength)))
        return Fail(error);
    return TRUE;
}

// The body is copied into a vector before Send. A null pointer or a zero length sends no body.
BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength, LPVOID lpOptional,
                      DWORD dwOptionalLength)
{
    const auto request = LookupInternetObject<HttpRequest>(hRequest);
    if (!request)
        return FALSE;
    if (const DWORD error = request->AddHeaders(TextOf(lpszHeaders, dwHeadersLength)))
        return Fail(error);
    std::vector<char> body;
    if (lpOptional && dwOptionalLength > 0) {
        const auto* bytes = static_cast<const char*>(lpOptional);
        body.assign(bytes, bytes + dwOptionalLength);
    }
    if (const DWORD error = request->Send(body))
        return Fail(error);
    return TRUE;
}

// A status of 0 means no reply has come in yet, which gives ERROR_INTERNET_INCORRECT_HANDLE_STATE.
// For status 200 the text "200" needs 4 bytes. A 3-byte buffer gets 4 back with
// ERROR_INSUFFICIENT_BUFFER; a 4-byte buffer gets the text and a length of 3.
BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer, LPDWORD lpdwBufferLength, LPDWORD)
{
    const auto request = LookupInternetObject<HttpRequest>(hRequest);
    if (!request)
        return FALSE;
    if (!lpdwBufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    if (dwInfoLevel != HTTP_QUERY_STATUS_CODE)
        return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    const long status = request->StatusCode();
    if (status == 0)
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    const std::string text = std::to_string(status);
    if (!lpBuffer || *lpdwBufferLength < text.size() + 1) {
        *lpdwBufferLength = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
    *lpdwBufferLength = static_cast<DWORD>(text.size());
    return TRUE;
}

BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead)
{
    // Zeroed before any check, so every failure reports 0 bytes read.
    if (lpdwNumberOfBytesRead)
        *lpdwNumberOfBytesRead = 0;
    const auto request = LookupInternetObject<HttpRequest>(hFile);
    if (!request)
        return FALSE;
    // A null buffer is allowed only for a read of 0 bytes.
    if (!lpdwNumberOfBytesRead || (!lpBuffer && dwNumberOfBytesToRead > 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (const DWORD error = request->Read(static_cast<char*>(lpBuffer), dwNumberOfBytesToRead,
                                          *lpdwNumberOfBytesRead))
        return Fail(error);
    return TRUE;
}

// Works on a handle of any kind. Only the connect and receive timeouts are accepted.
BOOL InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    const auto object = LookupInternetObject<InternetObject>(hInternet);
    if (!object)
        return FALSE;
    if (dwOption != INTERNET_OPTION_CONNECT_TIMEOUT && dwOption != INTERNET_OPTION_RECEIVE_TIMEOUT)
        return Fail(ERROR_INTERNET_INVALID_OPTION);
    if (!lpBuffer || dwBufferLength < sizeof(DWORD))
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD milliseconds = 0;
    // memcpy reads the DWORD without assuming the caller's buffer is aligned.
    std::memcpy(&milliseconds, lpBuffer, sizeof milliseconds);
    if (milliseconds == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    // Read, change one field, write back: the other bound keeps its value.
    zv::inet::HandleBounds bounds = object->Bounds();
    (dwOption == INTERNET_OPTION_CONNECT_TIMEOUT ? bounds.connect : bounds.receive) =
        std::chrono::milliseconds(milliseconds);
    object->SetBounds(bounds);
    return TRUE;
}

// The handle is looked up first, so a handle that is not an internet object is refused and never
// taken out of the table.
BOOL InternetCloseHandle(HINTERNET hInternet)
{
    if (!LookupInternetObject<InternetObject>(hInternet))
        return FALSE;
    // If the handle has left the table since the lookup, the close fails with
    // ERROR_INVALID_HANDLE.
    const auto object = std::dynamic_pointer_cast<InternetObject>(zv::win32::RemoveHandle(hInternet));
    if (!object)
        return Fail(ERROR_INVALID_HANDLE);
    // Close stops the requests under the handle.
    object->Close();
    return TRUE;
}

// Always succeeds with error 0 and an empty text. The length is set to 0 even when no buffer was
// given.
BOOL InternetGetLastResponseInfoA(LPDWORD lpdwError, LPSTR lpszBuffer, LPDWORD lpdwBufferLength)
{
    if (!lpdwError || !lpdwBufferLength)
        return Fail(ERROR_INVALID_PARAMETER);
    *lpdwError = 0;
    if (lpszBuffer && *lpdwBufferLength > 0)
        lpszBuffer[0] = '\0';
    *lpdwBufferLength = 0;
    return TRUE;
}
