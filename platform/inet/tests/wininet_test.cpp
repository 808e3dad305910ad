#include "platform/inet/tests/inet_test_support.h"
#include "platform/inet/tests/scripted_http_server.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;
using zv::inet::testing::ClosedPort;
using zv::inet::testing::PatternBody;
using zv::inet::testing::ReadBody;
using zv::inet::testing::ScopedLimits;
using zv::inet::testing::ScriptedHttpServer;
using zv::inet::testing::SilentListener;
using zv::inet::testing::StatusText;

class WinInetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_session = InternetOpenA("Zelvante", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        ASSERT_NE(m_session, nullptr);
    }
    void TearDown() override { InternetCloseHandle(m_session); }

    HINTERNET OpenUrl(const std::string& url)
    {
        return InternetOpenUrlA(m_session, url.c_str(), nullptr, 0,
                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 1);
    }

    zv::win32::testing::TempZvRoot m_root;
    ScriptedHttpServer m_server;
    HINTERNET m_session = nullptr;
};

TEST_F(WinInetTest, RepliesArriveAsTheServerSentThem)
{
    struct Case {
        const char* route;
        const char* script;
        const char* status;
        std::string body;
    };
    const Case cases[] = {
        {"ok", "status=200\nbody=hello\n", "200", "hello"},
        {"empty", "status=200\n", "200", ""},
        {"nocontent", "status=204\n", "204", ""},
        {"missing", "status=404\nbody=not here\n", "404", "not here"},
        {"broken", "status=500\nbody=oops\n", "500", "oops"},
        {"large", "body_size=3000000\n", "200", PatternBody(3000000)},
        {"chunked", "chunked=1\nbody_size=1000000\n", "200", PatternBody(1000000)},
        {"unsized", "no_length=1\nbody_size=100000\n", "200", PatternBody(100000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        m_server.Route(c.route, c.script);
        HINTERNET request = OpenUrl(m_server.Url(std::string("/") + c.route));
        ASSERT_NE(request, nullptr) << GetLastError();
        EXPECT_EQ(StatusText(request), c.status);
        DWORD error = 1;
        const std::string body = ReadBody(request, 4096, error);
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(body.size(), c.body.size());
        EXPECT_TRUE(body == c.body);
        EXPECT_TRUE(InternetCloseHandle(request));
    }
}

TEST_F(WinInetTest, RepliesThatDoNotComeFailWithinTheBound)
{
    zv::inet::RequestLimits limits;
    limits.overall = 1500ms;
    ScopedLimits scoped(limits);
    const char* const scripts[] = {"delay_headers=30\nbody=late\n", "delay_body=30\nbody=late\n"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        m_server.Route("slow", script);
        EXPECT_EQ(OpenUrl(m_server.Url("/slow")), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    }
}

TEST_F(WinInetTest, AReplyThatStallsFailsWithinTheStallBound)
{
    zv::inet::RequestLimits limits;
    limits.stall = 1000ms;
    ScopedLimits scoped(limits);
    m_server.Route("stalled", "body_size=500\nstall_after=100\nstall=30\n");
    HINTERNET request = OpenUrl(m_server.Url("/stalled"));
    DWORD error = GetLastError();
    std::string body;
    // A loaded machine may stall the server before its first bytes: the open fails then.
    if (request) {
        body = ReadBody(request, 64, error);
        InternetCloseHandle(request);
    }
    EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
    EXPECT_TRUE(PatternBody(100).starts_with(body));
}

TEST_F(WinInetTest, BrokenRepliesFailAndNeverLookComplete)
{
    zv::inet::RequestLimits limits;
    limits.maxBodyBytes = 1000;
    ScopedLimits scoped(limits);

    struct Case {
        const char* route;
        const char* script;
        bool opens;             // the status arrives; the body then fails
        std::size_t bytesFirst; // body bytes handed out before the failure
        DWORD error;
    };
    const Case cases[] = {
        {"cut", "body_size=600\ncut_after=200\n", true, 200, ERROR_INTERNET_CONNECTION_ABORTED},
        {"cutbeforebody", "body_size=600\ncut_after=0\n", false, 0, ERROR_INTERNET_CONNECTION_ABORTED},
        {"garbage", "garbage=1\n", false, 0, ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"toolarge", "body_size=5000\n", true, 1000, ERROR_NOT_ENOUGH_MEMORY},
        {"toolargechunked", "chunked=1\nbody_size=5000\n", true, 1000, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        m_server.Route(c.route, c.script);
        HINTERNET request = OpenUrl(m_server.Url(std::string("/") + c.route));
        if (!c.opens) {
            EXPECT_EQ(request, nullptr);
            EXPECT_EQ(GetLastError(), c.error);
            continue;
        }
        ASSERT_NE(request, nullptr) << GetLastError();
        DWORD error = 0;
        const std::string body = ReadBody(request, 64, error);
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(body == PatternBody(c.bytesFirst));
        // The failure stays: a later read does not report the end of the body.
        char byte;
        DWORD read = 0;
        EXPECT_FALSE(InternetReadFile(request, &byte, 1, &read));
        InternetCloseHandle(request);
    }
}

bool SetBound(HINTERNET handle, DWORD option, DWORD milliseconds)
{
    return InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds) != FALSE;
}

TEST_F(WinInetTest, BoundsSetOnASessionHoldForTheRequestsUnderIt)
{
    // The process's own bounds are far longer than the session's.
    SilentListener silent;
    SilentListener unreachable(true);
    ASSERT_NE(silent.Port(), 0);
    ASSERT_NE(unreachable.Port(), 0);
    ASSERT_TRUE(SetBound(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, 400));
    ASSERT_TRUE(SetBound(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, 400));
    HINTERNET unbounded = InternetOpenA("Zelvante", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(unbounded, nullptr);
    std::atomic<DWORD> unboundedError{0};
    std::thread waiting([&] {
        const std::string url = "http://127.0.0.1:" + std::to_string(silent.Port()) + "/x";
        if (!InternetOpenUrlA(unbounded, url.c_str(), nullptr, 0, 0, 1))
            unboundedError = GetLastError();
    });

    struct Case {
        const char* label;
        int port;
    };
    const Case cases[] = {{"NoAnswer", silent.Port()}, {"NoConnection", unreachable.Port()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(OpenUrl("http://127.0.0.1:" + std::to_string(c.port) + "/x"), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
        // A connection made through the session takes its bounds along.
        HINTERNET connection = InternetConnectA(m_session, "127.0.0.1", static_cast<INTERNET_PORT>(c.port), nullptr,
                                                nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        ASSERT_NE(connection, nullptr);
        HINTERNET request = HttpOpenRequestA(connection, "GET", "/y", nullptr, nullptr, nullptr, 0, 0);
        ASSERT_NE(request, nullptr);
        EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
        InternetCloseHandle(request);
        InternetCloseHandle(connection);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    }
    // The other session still waits, by the process's bounds, until it is closed.
    EXPECT_EQ(unboundedError.load(), 0u);
    InternetCloseHandle(unbounded);
    waiting.join();
    EXPECT_EQ(unboundedError.load(), ERROR_INTERNET_OPERATION_CANCELLED);
}

TEST_F(WinInetTest, OnlyTheTwoBoundsCanBeSet)
{
    DWORD value = 1000;
    EXPECT_FALSE(InternetSetOptionA(m_session, 5 /* send time-out */, &value, sizeof value));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
    EXPECT_FALSE(SetBound(m_session, INTERNET_OPTION_RECEIVE_TIMEOUT, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(InternetSetOptionA(m_session, INTERNET_OPTION_CONNECT_TIMEOUT, &value, 2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetBound(nullptr, INTERNET_OPTION_CONNECT_TIMEOUT, 1000));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinInetTest, ServersThatCannotBeReachedFail)
{
    struct Case {
        std::string url;
        DWORD error;
    };
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x", ERROR_INTERNET_CANNOT_CONNECT},
        {"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"not a url", ERROR_INTERNET_INVALID_URL},
        {"http://127.0.0.1:70000/x", ERROR_INTERNET_INVALID_URL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OpenUrl(c.url), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(WinInetTest, UserInformationInTheUrlBecomesBasicAuthorisation)
{
    struct Case {
        const char* userInfo;
        const char* authorization; // empty: no header
    };
    const Case cases[] = {
        {"stage:mint@", "Basic c3RhZ2U6bWludA=="},
        {"us%40er:p%3Ass@", "Basic dXNAZXI6cDpzcw=="},
        {"", ""},
    };
    m_server.Route("auth", "body=ok\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userInfo);
        const std::string url = "http://" + std::string(c.userInfo) + "127.0.0.1:" +
                                std::to_string(m_server.Port()) + "/auth?pv=0x03020100&dv=0x00000000";
        HINTERNET request = OpenUrl(url);
        ASSERT_NE(request, nullptr) << GetLastError();
        const auto recorded = m_server.Recorded("auth");
        ASSERT_TRUE(recorded);
        EXPECT_EQ(recorded->target, "/auth?pv=0x03020100&dv=0x00000000");
        EXPECT_EQ(recorded->headers.count("authorization") ? recorded->headers.at("authorization") : "",
                  c.authorization);
        EXPECT_EQ(recorded->headers.at("user-agent"), "Zelvante");
        InternetCloseHandle(request);
    }
}

TEST_F(WinInetTest, RedirectsAreFollowed)
{
    m_server.Route("moved", "status=302\nheader=Location: /target\n");
    m_server.Route("target", "body=arrived\n");
    HINTERNET request = OpenUrl(m_server.Url("/moved"));
    ASSERT_NE(request, nullptr) << GetLastError();
    EXPECT_EQ(StatusText(request), "200");
    DWORD error = 1;
    EXPECT_EQ(ReadBody(request, 100, error), "arrived");
    EXPECT_EQ(error, 0u);
    InternetCloseHandle(request);
}

TEST_F(WinInetTest, PostSendsTheBodyAndHeadersAsGiven)
{
    m_server.Route("upload", "body=thanks\n");
    HINTERNET connection = InternetConnectA(m_session, "127.0.0.1", static_cast<INTERNET_PORT>(m_server.Port()),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr) << GetLastError();
    HINTERNET request = HttpOpenRequestA(connection, "POST", "/upload?a=1", nullptr, nullptr, nullptr,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    ASSERT_NE(request, nullptr) << GetLastError();
    const std::string header = "Content-Type: multipart/form-data; boundary=---abc";
    ASSERT_TRUE(HttpAddRequestHeadersA(request, header.c_str(), static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD));
    std::string body = "--abc\r\n" + PatternBody(70000) + "\r\n--abc--\r\n";
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, body.data(), static_cast<DWORD>(body.size())))
        << GetLastError();
    EXPECT_EQ(StatusText(request), "200");

    const auto recorded = m_server.Recorded("upload");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->method, "POST");
    EXPECT_EQ(recorded->target, "/upload?a=1");
    EXPECT_EQ(recorded->headers.at("content-type"), "multipart/form-data; boundary=---abc");
    EXPECT_EQ(recorded->headers.at("content-length"), std::to_string(body.size()));
    EXPECT_EQ(recorded->headers.count("expect"), 0u);
    EXPECT_TRUE(recorded->body == body);
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
}

TEST_F(WinInetTest, CallsOnTheWrongHandleOrInTheWrongStateFail)
{
    HINTERNET connection = InternetConnectA(m_session, "127.0.0.1", static_cast<INTERNET_PORT>(m_server.Port()),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/x", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(request, nullptr);
    char buffer[8];
    DWORD length = sizeof buffer;
    DWORD read = 0;

    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, buffer, &length, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    EXPECT_FALSE(HttpAddRequestHeadersA(request, "no colon here", static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);
    EXPECT_FALSE(InternetReadFile(m_session, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(HttpOpenRequestA(m_session, "GET", "/x", nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(InternetConnectA(m_session, "bad host", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
    constexpr DWORD kSecureFlag = 0x00800000; // honoured nowhere: refused, not ignored
    EXPECT_EQ(HttpOpenRequestA(connection, "GET", "/x", nullptr, nullptr, nullptr, kSecureFlag, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    m_server.Route("x", "body=abc\n");
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    length = 3; // one short of the status and its NUL
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE, buffer, &length, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(length, 4u);
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);

    EXPECT_TRUE(InternetCloseHandle(request));
    EXPECT_FALSE(InternetCloseHandle(request));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(InternetCloseHandle(connection));
}

} // namespace
