// The browser dialogs and the chat view on an X display with real pages: the sign-up browser ends
// with 1 only on a body that begins with '1', the account browser's close button hides and blanks
// it and the next page shows the same window, and the chat view's lines, reload, font size and
// page style.
#include "app/tests/browser_dialogs_fixture.h"

#include "app/ChatPageStyle.h"
#include "app/DlgBrowser.h"
#include "app/DlgHtmlCtrl.h"
#include "app/DlgZelvante.h"
#include "platform/browser/page_text.h"
#include "platform/browser/web_page.h"
#include "platform/inet/tests/scripted_http_server.h"
#include "platform/user/display.h"
#include "platform/user/gtk/tests/gtk_desktop_fixture.h"
#include "platform/user/gtk/tests/x_screen.h"
#include "platform/user/testing/screenshots.h"

#include <cstdlib>

namespace zv::app::testing {
namespace {

using zv::inet::testing::ScriptedHttpServer;

// Only the body varies between pages; it is placed inside the body element unchanged, so the tests
// compare GetBody with the very string they routed.
std::string Page(const std::string& body)
{
    return "header=Content-Type: text/html\n\n<html><head><title>t</title></head><body>" + body + "</body></html>";
}

class BrowserDialogsGuiTest : public BrowserDialogsTest {
protected:
    // A skip inside the helper only leaves the helper, so IsSkipped is checked before anything
    // that needs the display.
    void SetUp() override
    {
        zv::user::gtk::test::UseGtkDisplayOrSkip();
        if (IsSkipped())
            return;
        m_root = std::make_unique<zv::win32::testing::TempZvRoot>();
        ASSERT_STREQ(zv::user::Display().Name(), "gtk");
        StartHost();
        // Loads may take up to 30 seconds before they count as failed, so a slow display still
        // lets pages finish.
        zv::browser::WebPage::SetLoadBound(std::chrono::seconds(30));
    }
};

// The sign-up browser, closed by the test after its first page unless that page ended it.
class WatchedSignUp : public CDlgHostRegister {
public:
    using CDlgHostRegister::CDlgHostRegister;
    // Counts finished documents; the sign-up test expects exactly one per dialog.
    int completions = 0;

    void OnDocumentComplete(IDispatch* browser, VARIANT* url) override
    {
        CDlgHostRegister::OnDocumentComplete(browser, url);
        ++completions;
        // Runs after the base handler, so a page that ended the dialog keeps its result; otherwise
        // the close ends it with IDCANCEL and DoModal returns for every case.
        PostMessage(WM_CLOSE);
    }
};

TEST_F(BrowserDialogsGuiTest, SignUpEndsWithOneOnlyWhenTheBodyBeginsWithOne)
{
    ScriptedHttpServer server;
    // Only a first character '1' ends with 1: a leading space, a tag around the digit or an empty
    // body all end with the test's close.
    const struct {
        const char* body;
        INT_PTR result;
    } cases[] = {
        {"1", 1},
        {"1 welcome, host 42", 1},
        {"0 try again", IDCANCEL},
        {" 1", IDCANCEL},
        {"<p>1</p>", IDCANCEL},
        {"", IDCANCEL},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has its own route, so an earlier case's page cannot answer a later one.
        const std::string route = "signup" + std::to_string(n++);
        server.Route(route, Page(c.body));
        WatchedSignUp signUp(server.Url("/" + route).c_str());
        EXPECT_EQ(signUp.DoModal(), c.result) << c.body;
        EXPECT_EQ(signUp.completions, 1) << c.body;
        EXPECT_EQ(signUp.GetBody(), c.body);
        EXPECT_EQ(signUp.GetUrl(), server.Url("/" + route));
    }
}

TEST_F(BrowserDialogsGuiTest, AccountBrowserHidesAndBlanksOnCloseAndShowsTheNextPage)
{
    ScriptedHttpServer server;
    server.Route("first", Page("<p style=\"font-size:40px\">Account page</p>"));
    server.Route("second", Page("<p>second page</p>"));
    // A modeless browser on the fixture's host window, unlike the modal sign-up dialog.
    CDlgBrowser browser(server.Url("/first").c_str(), &host, 0);
    ASSERT_TRUE(browser.Create(CDlgBrowser::IDD, &host));
    browser.ShowWindow(SW_SHOW);
    // Waits for both the URL and a non-empty body, since the URL can change before the body has
    // arrived.
    ASSERT_TRUE(PumpUntil([&] { return browser.GetUrl() == server.Url("/first") && !browser.GetBody().empty(); }));
    EXPECT_EQ(browser.GetBody(), "<p style=\"font-size:40px\">Account page</p>");
    // Pictures are written only when ZV_TEST_PICTURES names a folder.
    if (const char* folder = std::getenv("ZV_TEST_PICTURES"); folder && *folder) {
        zv::user::gtk::test::XScreen screen;
        // A predicate that is never true makes this a plain two-second pump.
        PumpUntil([] { return false; }, std::chrono::seconds(2)); // the web process draws the page
        const Window shown = screen.FindNamed("Zelvante Browser");
        if (const auto picture = screen.Capture(screen.PlaceOf(shown)))
            zv::user::testing::WriteBmp(*picture, std::string(folder) + "/zelvante-browser-dialog.bmp");
    }

    const HWND window = browser.GetSafeHwnd();
    // The skin's close button must hide the browser, load about:blank and tell the host exactly
    // once.
    ASSERT_TRUE(browser.OnBrowserSkinEvent(SkinElement(browser, kBrowserCloseButton).get()));
    EXPECT_FALSE(browser.IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return browser.GetUrl() == "about:blank"; }));
    EXPECT_EQ(browser.GetBody(), "");
    EXPECT_EQ(host.Count(BrowserClosedMessage), 1);

    browser.Navigate(server.Url("/second").c_str());
    browser.ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return browser.GetBody() == "<p>second page</p>"; }));
    // The same handle shows that the next page reuses the hidden window instead of creating
    // another.
    EXPECT_EQ(browser.GetSafeHwnd(), window);
    EXPECT_TRUE(browser.IsWindowVisible());
    browser.DestroyWindow();
}

// "<no body>" is a marker that no real body, not even an empty one, can equal.
std::string BodyOf(CDlgHtmlCtrl& view)
{
    const auto body = view.m_htmlWnd.GetBody();
    BSTR html = nullptr;
    if (!body || FAILED(body->get_innerHTML(&html)))
        return "<no body>";
    std::string text = zv::browser::Utf8Of(html);
    SysFreeString(html);
    return text;
}

// The style is adopted only once it is known to be non-null; VariantClear then releases any string
// the size came back in.
std::string FontSizeOf(CDlgHtmlCtrl& view)
{
    const auto body = view.m_htmlWnd.GetBody();
    IHTMLStyle* style = nullptr;
    if (!body || FAILED(body->get_style(&style)) || !style)
        return "<no style>";
    const auto held = zv::win32::ComRef<IHTMLStyle>::Adopt(style);
    VARIANT size;
    VariantInit(&size);
    std::string text = "<no size>";
    if (SUCCEEDED(style->get_fontSize(&size)) && size.vt == VT_BSTR)
        text = zv::browser::Utf8Of(size.bstrVal);
    VariantClear(&size);
    return text;
}

TEST_F(BrowserDialogsGuiTest, ChatViewAppendsLinesReloadsEmptyAndSizesItsFont)
{
    CDlgHtmlCtrl view;
    ASSERT_TRUE(view.Create(CDlgHtmlCtrl::IDD, &host));
    ASSERT_TRUE(view.m_htmlWnd.CreateView(RECT{0, 0, 200, 100}, &view));
    // The first line finds no page and loads it.
    view.AppendHtml("<b>one:</b>first");
    // Each appended line is followed by a newline in the body.
    EXPECT_EQ(BodyOf(view), "<b>one:</b>first\n");
    view.AppendHtml("<i>second</i><br>");
    EXPECT_EQ(BodyOf(view), "<b>one:</b>first\n<i>second</i><br>\n");
    EXPECT_EQ(FontSizeOf(view), "5pt");

    const struct {
        int asked;
        const char* shown;
    } sizes[] = {{3, "15pt"}, {0, "5pt"}, {-3, "5pt"}, {2, "10pt"}};
    for (const auto& s : sizes) {
        view.SetFontSize(s.asked);
        EXPECT_EQ(FontSizeOf(view), s.shown) << s.asked;
    }
    // A null line reloads the empty page, keeping the size.
    view.AppendHtml(nullptr);
    EXPECT_EQ(BodyOf(view), "");
    EXPECT_EQ(FontSizeOf(view), "10pt");
    view.DestroyWindow();
}

// The text of the page's own style sheet; "<none>" when the page has no sheet of ours.
std::string PageStyleOf(CDlgHtmlCtrl& view)
{
    const auto document = view.m_htmlWnd.GetDocument();
    void* raw = nullptr;
    if (!document || FAILED(document->QueryInterface(IID_IHTMLDocument3, &raw)))
        return "<none>";
    const auto byId = zv::win32::ComRef<IHTMLDocument3>::Adopt(static_cast<IHTMLDocument3*>(raw));
    BSTR id = zv::browser::NewBstr("zv-page-style");
    IHTMLElement* element = nullptr;
    byId->getElementById(id, &element);
    SysFreeString(id);
    const auto style = zv::win32::ComRef<IHTMLElement>::Adopt(element);
    BSTR css = nullptr;
    if (!style || FAILED(style->get_innerHTML(&css)))
        return "<none>";
    std::string text = zv::browser::Utf8Of(css);
    SysFreeString(css);
    return text;
}

TEST_F(BrowserDialogsGuiTest, ChatViewKeepsItsPageStyleOutsideTheLinesAndOverReloads)
{
    CDlgHtmlCtrl view;
    ASSERT_TRUE(view.Create(CDlgHtmlCtrl::IDD, &host));
    ASSERT_TRUE(view.m_htmlWnd.CreateView(RECT{0, 0, 200, 100}, &view));
    // A view without a page loads it to wear the style.
    const std::string dark = "body { background-color: #181D25; color: #E6EAF0; }";
    // Setting a style on a view with no page yet loads the empty page to carry it.
    view.SetPageStyle(dark);
    EXPECT_EQ(PageStyleOf(view), dark);
    EXPECT_EQ(BodyOf(view), "");
    view.AppendHtml("<b>one:</b>first");
    EXPECT_EQ(BodyOf(view), "<b>one:</b>first\n");

    // Another style replaces the sheet; the lines stay.
    const std::string light = "body { background-color: #FFFFFF; color: #1F2937; }";
    view.SetPageStyle(light);
    EXPECT_EQ(PageStyleOf(view), light);
    EXPECT_EQ(BodyOf(view), "<b>one:</b>first\n");

    // The reloaded empty page wears it too.
    view.AppendHtml(nullptr);
    EXPECT_EQ(BodyOf(view), "");
    EXPECT_EQ(PageStyleOf(view), light);
    view.DestroyWindow();
}

// The look of a skin the program ships, as the skin control reads it.
SkinMenuLook ShippedSkinLook(const std::string& file)
{
    // Each byte of the path becomes one UTF-16 unit below, which keeps ASCII paths as they are.
    const std::string path = std::string(ZV_SKIN_DIR) + "/" + file;
    SkinMenuLook look{};
    void* raw = nullptr;
    // Without a skin control the failure is recorded and a zeroed look is returned, so the test
    // goes on to its own checks.
    if (zv::skin::CreateSkinControl(nullptr, IID_ISkinEngine, &raw) != S_OK) {
        ADD_FAILURE() << "no skin control";
        return look;
    }
    const auto engine = zv::win32::ComRef<ISkinEngine>::Adopt(static_cast<ISkinEngine*>(raw));
    EXPECT_EQ(engine->LoadSkin(std::u16string(path.begin(), path.end()).c_str()), S_OK) << path;
    void* menus = nullptr;
    // The menu look comes through a second interface; without it the look stays zeroed.
    if (engine->QueryInterface(IID_ISkinMenuLook, &menus) == S_OK) {
        const auto looks = zv::win32::ComRef<ISkinMenuLook>::Adopt(static_cast<ISkinMenuLook*>(menus));
        EXPECT_EQ(looks->GetMenuLook(&look), S_OK) << path;
    }
    return look;
}

// Pixels of the picture within a small distance of the colour.
std::size_t PixelsNear(const gdi::Surface& picture, COLORREF colour)
{
    // Each channel may differ by up to 40; (60, 60, 60) is near (24, 29, 37) since the gaps are
    // 36, 31 and 23.
    const auto near = [](int a, int b) { return std::abs(a - b) <= 40; };
    std::size_t count = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF c = picture.GetPixel(x, y);
            count += near(GetRValue(c), GetRValue(colour)) && near(GetGValue(c), GetGValue(colour)) &&
                     near(GetBValue(c), GetBValue(colour));
        }
    }
    return count;
}

TEST_F(BrowserDialogsGuiTest, APeersChatLineShowsInTheColoursOfEachShippedSkin)
{
    constexpr const char* kHostCaption = "Chat view host";
    host.SetWindowText(kHostCaption);
    // The host is placed and shown with a known caption so the screen capture can find it by name.
    host.SetWindowPos(nullptr, 40, 40, 420, 120, SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT client{};
    host.GetClientRect(&client);
    CDlgHtmlCtrl view;
    ASSERT_TRUE(view.Create(CDlgHtmlCtrl::IDD, &host));
    view.MoveWindow(&client);
    ASSERT_TRUE(view.m_htmlWnd.CreateView(client, &view));
    view.ShowWindow(SW_SHOW);
    zv::user::gtk::test::XScreen screen;
    ASSERT_TRUE(screen.IsOpen());

    const struct {
        const char* skin;
        const char* picture;
    } skins[] = {{"Zelvante.skn", "zelvante-chat-line-dark.bmp"}, {"Skins/Light.skn", "zelvante-chat-line-light.bmp"}};
    for (const auto& skin : skins) {
        const SkinMenuLook look = ShippedSkinLook(skin.skin);
        view.SetPageStyle(ChatPageStyle(look));
        // A null line reloads the empty page, which takes the new skin's style before the peer's
        // line is added.
        view.AppendHtml(nullptr);
        // Step 4 gives larger text, so the line and the name cover enough pixels to be counted.
        view.SetFontSize(4);
        view.AppendHtml(CDlgZelvante::PeerChatLineHtml("Ann", "Hello there, how are you?").c_str());
        // The page's background, the line's text in the skin's text colour and the name in its
        // highlight, once the web process has drawn them.
        std::unique_ptr<gdi::Surface> picture;
        std::size_t background = 0, text = 0, name = 0;
        // Captures again until the web process has drawn the line, giving up after 10 seconds.
        PumpUntil([&] {
            picture = screen.Capture(screen.PlaceOfNamed(kHostCaption));
            if (!picture)
                return false;
            background = PixelsNear(*picture, look.background);
            text = PixelsNear(*picture, look.text);
            name = PixelsNear(*picture, look.highlight);
            const std::size_t all = static_cast<std::size_t>(picture->Width() * picture->Height());
            // At least 70% of the capture must be near the background, e.g. 28000 of a 400 by 100
            // capture, plus 40 pixels each in the text and highlight colours.
            return background * 10 >= all * 7 && text >= 40 && name >= 40;
        }, std::chrono::seconds(10));
        // The checks are repeated after the wait so that a timeout says which colour was missing.
        ASSERT_NE(picture, nullptr) << skin.skin;
        const std::size_t all = static_cast<std::size_t>(picture->Width() * picture->Height());
        EXPECT_GE(background * 10, all * 7) << skin.skin << ": the page's background is not the skin's";
        EXPECT_GE(text, 40u) << skin.skin << ": the line is not in the skin's text colour";
        EXPECT_GE(name, 40u) << skin.skin << ": the name is not in the skin's highlight";
        if (const char* folder = std::getenv("ZV_TEST_PICTURES"); folder && *folder)
            zv::user::testing::WriteBmp(*picture, std::string(folder) + "/" + skin.picture);
    }
    view.DestroyWindow();
}

} // namespace
} // namespace zv::app::testing
