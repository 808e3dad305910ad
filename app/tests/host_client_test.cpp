// The host client against a loopback server: the login request and the login procedure, the
// status poll with the shared block it writes, and the server address taken from the profile.
#include "app/servers/ServerUrl.h"
#include "app/tests/host_test_support.h"

#include <array>
#include <cstring>
#include <functional>

namespace zv::app::testing {
namespace {

TEST_F(HostClientTest, ServerUrlsTakeTheDeploymentsServer)
{
    App().WriteProfileString("Servers", "update1.zelvante.example", "10.1.2.3");
    const std::pair<std::string, std::string> cases[] = {
        {"http://host.zelvante.example/site/x.asp?a=1", m_server->Url("/site/x.asp?a=1")},
        {"http://host.zelvante.example:81", m_server->Url("")},
        {"http://stage:mint@update1.zelvante.example/setup/out.php", "http://stage:mint@10.1.2.3/setup/out.php"},
        {"http://other.example/x", "http://other.example/x"},
        {"not a url", "not a url"},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(ApplyServerSetting(url), expected) << url;
    EXPECT_EQ(FormatUrl("/l?n=%s&p=%s", {"x"}), "/l?n=x&p=");
    EXPECT_EQ(WithUserId("http://h/s.asp", ""), "http://h/s.asp?ID_USER=");
    EXPECT_EQ(WithUserId("http://h/s.asp?x=1", "7&y=2"), "http://h/s.asp?x=1&ID_USER=7%26y%3D2");
}

TEST_F(HostClientTest, TheExitPageIsAskedOfTheDeploymentsServer)
{
    App().WriteProfileString("Servers", "update1.zelvante.example",
                             ("127.0.0.1:" + std::to_string(m_server->Port())).c_str());
    App().ExitPing();
    const auto request = m_server->Recorded("setup_out.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->headers.at("authorization"), "Basic c3RhZ2U6bWludA==");  // stage:mint
}

TEST_F(HostClientTest, LoginRequests)
{
    struct Case {
        const char* what;
        std::string route;  // the login reply as the server sends it
        bool loggedIn;
        std::int32_t userType;
        const char* userId;
        std::string message;  // the message box shown, empty for none
    };
    const std::string invalid = ProgramString(133);
    const Case cases[] = {
        {"host", Answer(Reply("userLogin", {{"LoginOK", "true"}, {"type", "host"}, {"id", "h1"}})), true, 1,
         "h1", ""},
        {"studio", Answer(Reply("userLogin", {{"LoginOK", " 1 "}, {"type", "studio"}, {"id", "s2"}})), true,
         2, "s2", ""},
        {"bad password", Answer(Reply("userLogin", {{"LoginOK", "false"}})), false, 0, "", invalid},
        {"missing fields", Answer(Reply("userLogin", {{"LoginOK", "TRUE"}})), true, 0, "", ""},
        // Lines keep their breaks: joined without them, "<param" and "name" would run together.
        {"attributes on lines of their own",
         Answer("<r><userLogin><param\nname=\"LoginOK\"\r\nvalue=\"true\"/><param\nname=\"id\" value=\"n\"/>"
                "</userLogin></r>"),
         true, 0, "n", ""},
        {"not a reply", "body=<html>maintenance</html>\n", false, 0, "", invalid},
        // The reply counts whatever the status says.
        {"reply under an error status", "status=500\n\n" + Reply("userLogin", {{"LoginOK", "true"}, {"id", "x"}}),
         true, 0, "x", ""},
        {"error status without a reply", "status=500\n", false, 7, "old", "The server answered with status 500."},
        {"empty reply", "status=200\n", false, 7, "old", "The server's reply is empty."},
        {"long reply",
         Answer(Reply("userLogin", {{"LoginOK", "1"}, {"id", "l"}, {"note", std::string(200 << 10, 'n')}})), true, 0,
         "l", ""},
        {"over-long reply", "body_size=" + std::to_string(kMaxReplyBytes + 1) + "\n", false, 7, "old",
         "The server's reply is larger than " + std::to_string(kMaxReplyBytes >> 20) + " MB: it was not read."},
        {"reply cut short", "status=200\ncut_after=40\n\n" + Reply("userLogin", {{"LoginOK", "true"}, {"id", "c"}}),
         false, 7, "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv::user::MessageBoxResponder::Reset();
        App().UserType = 7;
        App().Credentials.Set({"n", "p", "old"});
        m_server->Route(kLoginRoute, c.route);
        m_server->Route(kStatusRoute, Answer(Reply("userStatus", {{"messages", "3"}})));
        App().UnreadMessages = 0;

        EXPECT_EQ(HostLoginRequest("anna", "secret"), c.loggedIn);
        EXPECT_EQ(App().UserType.load(), c.userType);
        EXPECT_EQ(App().Credentials.UserId(), c.userId);
        // Only a success polls the status.
        EXPECT_EQ(App().UnreadMessages.load(), c.loggedIn ? 3 : 0);
        const auto texts = MessageBoxTexts();
        if (c.loggedIn) {
            EXPECT_TRUE(texts.empty());
        } else {
            ASSERT_EQ(texts.size(), 1u);
            if (!c.message.empty()) {
                EXPECT_EQ(texts[0], c.message);
            }
        }
    }
}

TEST_F(HostClientTest, LoginNameAndPasswordAreEncodedAndEmptyOnesNeverSent)
{
    m_server->Route(kLoginRoute, Answer(Reply("userLogin", {{"LoginOK", "false"}})));
    EXPECT_FALSE(HostLoginRequest("", "x"));
    EXPECT_FALSE(HostLoginRequest("x", ""));
    EXPECT_EQ(MessageBoxTexts(), (std::vector<std::string>{ProgramString(125), ProgramString(126)}));
    EXPECT_FALSE(m_server->Recorded(kLoginRoute));

    EXPECT_FALSE(HostLoginRequest("a b&pass=x", "50%+?#"));
    const auto request = m_server->Recorded(kLoginRoute);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "/site/zelv/login.asp?screenname=a%20b%26pass%3Dx&pass=50%25%2B%3F%23&action=login");
}

TEST_F(HostClientTest, ALoginTheServerNeverAnswersEndsAtTheBound)
{
    m_server->Route(kLoginRoute, "delay_headers=600\nbody=late\n");
    SetHostLoginBound(std::chrono::milliseconds(300));
    EXPECT_FALSE(HostLoginRequest("anna", "secret"));
    EXPECT_EQ(MessageBoxTexts(), std::vector<std::string>{TimedOutText()});
}

// Builds the block the Part's layout describes, field by field.
struct ExpectedBlock {
    std::array<BYTE, 0x368> bytes{};
    void Text(std::size_t offset, const std::string& text) { std::memcpy(&bytes[offset], text.data(), text.size()); }
    template <typename T>
    void Value(std::size_t offset, T value)
    {
        std::memcpy(&bytes[offset], &value, sizeof value);
    }
};

TEST_F(HostClientTest, AStatusPollWritesTheSharedBlockAndTellsTheMainDialog)
{
    const std::string longId(25, 'u');
    App().Credentials.Set({"name", "password", longId});
    App().UserType = 1;
    App().HiddenMenuBits = kHideEarningsMenu;
    m_server->Route(kStatusRoute, Answer(Reply("userStatus", {{"messages", "4"},
                                                                 {"hasMenuPayment", "false"},
                                                                 {"hasMenuEarning", "1"},
                                                                 {"hasMenuSalary", "false"},
                                                                 {"profilePhoto", "9"},
                                                                 {"hostGroup", "2"},
                                                                 {"okStartSession", "true"},
                                                                 {"ActiveForSession", "0"}})));
    ASSERT_TRUE(PollHostStatus());
    EXPECT_EQ(TakeStatusMessages(), 1);
    EXPECT_EQ(m_server->Recorded(kStatusRoute)->target, "/site/zelv/check_status.asp?ID_USER=" + longId);

    ExpectedBlock expected;
    expected.Text(0x004, longId.substr(0, 19));
    expected.Text(0x018, "name");
    expected.Text(0x02C, "password");
    expected.Text(0x040, ProgramFolder().substr(0, 259));
    expected.Value<std::int32_t>(0x34C, 1);
    expected.Value<std::int32_t>(0x350, 4);
    expected.Value<std::int32_t>(0x354, 5);
    expected.Value<std::int32_t>(0x358, 9);
    expected.Value<std::int32_t>(0x35C, 1);
    expected.Value<BYTE>(0x360, 1);
    expected.Value<BYTE>(0x361, 1);
    expected.Value<BYTE>(0x362, 0);
    EXPECT_EQ(std::memcmp(g_pSharedData.load(), expected.bytes.data(), expected.bytes.size()), 0);

    // A second reply without the menu params leaves the bits; one with them changes them.
    m_server->Route(kStatusRoute, Answer(Reply("userStatus", {{"messages", "5"}})));
    ASSERT_TRUE(PollHostStatus());
    EXPECT_EQ(App().HiddenMenuBits.load(), kHidePaymentMenu | kHideSalaryMenu);
    m_server->Route(kStatusRoute, Answer(Reply("userStatus", {{"hasMenuPayment", "1"}})));
    ASSERT_TRUE(PollHostStatus());
    EXPECT_EQ(App().HiddenMenuBits.load(), kHideSalaryMenu);
    EXPECT_EQ(App().UnreadMessages.load(), 5);
    EXPECT_EQ(TakeStatusMessages(), 2);
}

TEST_F(HostClientTest, EveryPollWritesTheBlockButOnlyARepliedOneTellsTheMainDialog)
{
    struct Case {
        const char* what;
        std::string route;
        bool succeeded;
        std::int32_t unread;
    };
    const Case cases[] = {
        {"reply under an error status", "status=500\n\n" + Reply("userStatus", {{"messages", "8"}}), true, 8},
        {"error status without a reply", "status=503\n", false, 2},
        {"not a status reply", "body=<html/>\n", true, 2},
        {"long reply", Answer(Reply("userStatus", {{"messages", "9"}, {"pad", std::string(200 << 10, 'p')}})), true, 9},
        {"over-long reply", "body_size=" + std::to_string(kMaxReplyBytes + 1) + "\n", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(g_pSharedData.load(), 0, kSharedDataBytes);
        App().UnreadMessages = 2;
        m_server->Route(kStatusRoute, c.route);
        EXPECT_EQ(PollHostStatus(), c.succeeded);
        EXPECT_EQ(TakeStatusMessages(), c.succeeded ? 1 : 0);
        EXPECT_EQ(App().UnreadMessages.load(), c.unread);
        EXPECT_EQ(g_pSharedData.load()[0x360], 1);
        EXPECT_EQ(g_pSharedData.load()[0x350], c.unread);
    }
    // Before any login the poll asks with an empty id.
    EXPECT_EQ(m_server->Recorded(kStatusRoute)->target, "/site/zelv/check_status.asp?ID_USER=");
}

// The login dialog's answers, in order.
class ScriptedPrompt : public HostLoginPrompt {
public:
    explicit ScriptedPrompt(std::vector<Answer> answers) : m_answers(std::move(answers)) {}
    Answer Ask(const std::string& name) override
    {
        if (shownNames.size() == 2 && beforeThird)
            beforeThird();
        shownNames.push_back(name);
        if (m_next == m_answers.size())
            return Answer{};
        return m_answers[m_next++];
    }
    void OpenSignupPage(int buttonId) override { signups.push_back(buttonId); }

    std::vector<std::string> shownNames;
    std::vector<int> signups;
    std::function<void()> beforeThird;

private:
    std::vector<Answer> m_answers;
    std::size_t m_next = 0;
};

std::string Blob(const ConfigStore& config, const char* name)
{
    char buffer[64];
    int size = sizeof buffer;
    if (!config.GetBlob(name, buffer, &size))
        return "<absent>";
    return std::string(buffer, static_cast<std::size_t>(size));
}

TEST_F(HostClientTest, TheLoginProcedure)
{
    const std::string accepted = Answer(Reply("userLogin", {{"LoginOK", "true"}, {"id", "9"}}));
    const std::string refused = Answer(Reply("userLogin", {{"LoginOK", "false"}}));
    m_server->Route(kStatusRoute, Answer(Reply("userStatus", {})));

    // Stored credentials that work: no dialog.
    App().m_Config.SetBlob("HostLoginName", "anna", 4);
    App().m_Config.SetBlob("HostLoginPass", "pw", 2);
    m_server->Route(kLoginRoute, accepted);
    ScriptedPrompt none({});
    EXPECT_TRUE(HostLogin(none));
    EXPECT_TRUE(none.shownNames.empty());

    // Stored credentials refused, then a wrong password, a sign-up page, and a login that works
    // (the server accepts from the third showing of the dialog on).
    m_server->Route(kLoginRoute, refused);
    ScriptedPrompt prompt({{1, "anna", "wrong", false, false},
                           {kSignupAdultButton, "", "", false, false},
                           {1, "bob", "right", true, false}});
    prompt.beforeThird = [&] { m_server->Route(kLoginRoute, accepted); };
    EXPECT_TRUE(HostLogin(prompt));
    // The refused stored login emptied the name the dialog starts with.
    EXPECT_EQ(prompt.shownNames, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(prompt.signups, std::vector<int>{kSignupAdultButton});
    EXPECT_EQ(MessageBoxTexts(), (std::vector<std::string>{ProgramString(133), ProgramString(133)}));
    EXPECT_EQ(App().Credentials.UserId(), "9");
    EXPECT_EQ(Blob(App().m_Config, "HostLoginName"), "bob");
    // Not remembered: a record without data.
    EXPECT_EQ(Blob(App().m_Config, "HostLoginPass"), "");
    EXPECT_TRUE(App().m_Config.dirty);

    // Cancel ends the procedure.
    App().m_Config.Init();
    ScriptedPrompt cancel({});
    EXPECT_FALSE(HostLogin(cancel));
    EXPECT_EQ(cancel.shownNames.size(), 1u);
}

} // namespace
} // namespace zv::app::testing
