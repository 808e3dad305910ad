#include "platform/inet/afxinet.h"
#include "platform/inet/url_parts.h"
#include "platform/inet/tests/inet_test_support.h"
#include "platform/inet/tests/scripted_http_server.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using zv::inet::testing::ClosedPort;
using zv::inet::testing::ScriptedHttpServer;
using zv::inet::testing::SilentListener;

// Runs `body`; the error of the CInternetException it throws, or 0 when it throws none.
template <class F>
DWORD InternetErrorOf(F&& body)
{
    try {
        body();
    } catch (CInternetException* e) {
        const DWORD error = e->m_dwError;
        e->Delete();
        return error;
    }
    return 0;
}

std::vector<std::string> ReadLines(CInternetFile& file)
{
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadString(line))
        lines.push_back(line);
    return lines;
}

class AfxInetTest : public ::testing::Test {
protected:
    zv::win32::testing::TempZvRoot m_root;
    ScriptedHttpServer m_server;
    CInternetSession m_session{"Zelvante", 1, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr, 0};
};

TEST_F(AfxInetTest, RequestsReadTheReplyLineByLine)
{
    struct Case {
        std::string body;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one", {"one"}},
        {"first\nsecond\r\nthird", {"first", "second\r", "third"}},
        {"ends with a line feed\n", {"ends with a line feed"}},
        {"\n\n", {"", ""}},
        {"", {}},
        {std::string(10000, 'a') + "\nb", {std::string(10000, 'a'), "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 20));
        m_server.Route("status", "status=200\n\n" + c.body);

        // As the host client asks: a connection, then a GET request sent without headers or body.
        std::unique_ptr<CHttpConnection> connection(
            m_session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(m_server.Port())));
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET,
                                                                "/status?ID_USER=", nullptr, 1, nullptr, nullptr,
                                                                0xA4000000));
        file->SendRequest();
        EXPECT_EQ(ReadLines(*file), c.lines);
        file->Close();
        connection->Close();

        // As the exit page asks: one URL opened straight through the session.
        std::unique_ptr<CInternetFile> page(m_session.OpenURL(m_server.Url("/status").c_str(), 1, 0x84000001));
        EXPECT_EQ(ReadLines(*page), c.lines);
    }
    const auto recorded = m_server.Recorded("status");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->method, "GET");
    EXPECT_EQ(recorded->headers.at("user-agent"), "Zelvante");
}

TEST_F(AfxInetTest, FailuresThrowTheInternetException)
{
    m_server.Route("cut", "body_size=5000\ncut_after=4500\n");
    SilentListener silent;
    const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/x";
    struct Case {
        const char* what;
        std::function<void()> run;
        DWORD error;
    };
    const Case cases[] = {
        {"no server", [&] { delete m_session.OpenURL(closed.c_str()); }, ERROR_INTERNET_CANNOT_CONNECT},
        {"bad url", [&] { delete m_session.OpenURL("http://"); }, ERROR_INTERNET_INVALID_URL},
        {"send to no server",
         [&] {
             std::unique_ptr<CHttpConnection> connection(
                 m_session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(ClosedPort())));
             std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, "/"));
             file->SendRequest();
         },
         ERROR_INTERNET_CANNOT_CONNECT},
        {"reply cut short",
         [&] {
             std::unique_ptr<CInternetFile> file(m_session.OpenURL(m_server.Url("/cut").c_str()));
             std::string line;
             while (file->ReadString(line)) {
             }
         },
         ERROR_INTERNET_CONNECTION_ABORTED},
        {"no answer within the session's bound",
         [&] {
             ASSERT_TRUE(m_session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 300));
             delete m_session.OpenURL(("http://127.0.0.1:" + std::to_string(silent.Port()) + "/x").c_str());
         },
         ERROR_INTERNET_TIMEOUT},
        {"unknown option", [&] { EXPECT_FALSE(m_session.SetOption(5, 300)); }, 0},
        {"unknown verb",
         [&] {
             std::unique_ptr<CHttpConnection> connection(m_session.GetHttpConnection("127.0.0.1"));
             delete connection->OpenRequest(7, "/");
         },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InternetErrorOf(c.run), c.error);
    }
}

TEST_F(AfxInetTest, RequestsTellTheReplysStatusOnceSent)
{
    for (const char* status : {"200", "204", "404", "500"}) {
        SCOPED_TRACE(status);
        m_server.Route("status", std::string("status=") + status + "\nbody=x\n");
        std::unique_ptr<CHttpConnection> connection(
            m_session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(m_server.Port())));
        std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_GET, "/status"));
        DWORD code = 77;
        EXPECT_FALSE(file->QueryInfoStatusCode(code));
        EXPECT_EQ(code, 0u);
        file->SendRequest();
        ASSERT_TRUE(file->QueryInfoStatusCode(code));
        EXPECT_EQ(std::to_string(code), status);
    }
}

TEST(PercentEncodeTest, LeavesOnlyUnreservedCharactersAsTheyAre)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Az09-._~", "Az09-._~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"100%", "100%25"},
        {"x?y/z#+", "x%3Fy%2Fz%23%2B"},
        {"\xC3\xA9\x01", "%C3%A9%01"},
        {std::string("a\0b", 3), "a%00b"},
    };
    for (const auto& [value, encoded] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(zv::inet::PercentEncode(value), encoded);
    }
}

TEST_F(AfxInetTest, ErrorMessagesFitTheCallersBuffer)
{
    CInternetException* e = nullptr;
    try {
        delete m_session.OpenURL(("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/").c_str());
    } catch (CInternetException* thrown) {
        e = thrown;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_dwContext, 1u);

    char text[512];
    ASSERT_TRUE(e->GetErrorMessage(text, sizeof text));
    const std::size_t full = std::strlen(text);
    EXPECT_GT(full, 8u);

    char small[9];
    std::memset(small, 'x', sizeof small);
    EXPECT_TRUE(e->GetErrorMessage(small, sizeof small));
    EXPECT_EQ(std::strlen(small), sizeof small - 1);
    EXPECT_EQ(std::string(small), std::string(text, sizeof small - 1));

    char untouched = 'x';
    EXPECT_FALSE(e->GetErrorMessage(&untouched, 0));
    EXPECT_EQ(untouched, 'x');

    CInternetException unknown(4242, 1);
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(unknown.GetErrorMessage(small, sizeof small));
    EXPECT_EQ(small[0], '\0');
    e->Delete();
}

TEST(AfxParseUrlTest, SplitsHttpUrls)
{
    struct Case {
        const char* url;
        BOOL ok;
        DWORD service;
        const char* server;
        const char* object;
        INTERNET_PORT port;
    };
    const Case cases[] = {
        {"http://host.example/site/zelv/fotoUpload.asp", TRUE, AFX_INET_SERVICE_HTTP, "host.example",
         "/site/zelv/fotoUpload.asp", 80},
        {"http://stage:mint@host:8080", TRUE, AFX_INET_SERVICE_HTTP, "host", "/", 8080},
        {"HTTP://Host?x=1&y", TRUE, AFX_INET_SERVICE_HTTP, "Host", "/?x=1&y", 80},
        {"https://[::1]:444/a/b?c#frag", TRUE, AFX_INET_SERVICE_HTTPS, "::1", "/a/b?c", 444},
        {"https://host/", TRUE, AFX_INET_SERVICE_HTTPS, "host", "/", 443},
        {"http://host:/x", TRUE, AFX_INET_SERVICE_HTTP, "host", "/x", 80},
        {"ftp://host/x", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"host/path", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http:///path", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://host:0/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://host:65536/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://host:8x/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"http://ho st/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
        {"", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        DWORD service = 77;
        std::string server = "old", object = "old";
        INTERNET_PORT port = 1;
        EXPECT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok);
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(object, c.object);
        EXPECT_EQ(port, c.port);
    }
}

} // namespace
