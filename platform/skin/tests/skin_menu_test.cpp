// Skinned pop-up menus tracked through the root element's menu interface, driven by scripted keys
// and mouse input queued before the menu opens; the choice arrives as WM_COMMAND.
#include "platform/skin/tests/skin_test_support.h"
#include "platform/skin/skin_menu.h"
#include "platform/user/menu.h"

namespace zv::skin::test {
namespace {

// Command IDs for the menu's items. They must be distinct and non-zero, because Track reports "no
// command" as 0.
enum : UINT { kPlay = 101, kGray = 102, kChecked = 103, kInnerA = 201, kInnerB = 202 };

// One scripted step: Key uses key; Move and Click use at, given in screen coordinates and passed
// to user:: unconverted.
struct Input {
    enum Kind { Key, Move, Click } kind;
    UINT key;
    POINT at;
};

class SkinMenuTest : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        // The window sits at the screen origin, so the screen coordinates in the scripts line up
        // with the menu opened at (100, 100).
        window = NewWindow(0, 0);
        SetForegroundWindow(window);
        engine = NewControl(window, &sink);
        ASSERT_EQ(engine->LoadSkin(Wide(skinPath).c_str()), S_OK);
        ASSERT_EQ(engine->ApplyForm(window, u"Skin Main"), S_OK);
        menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, kPlay, "&Play\tCtrl+P");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING | MF_GRAYED, kGray, "Gray");
        AppendMenuA(menu, MF_STRING | MF_CHECKED, kChecked, "Checked");
        HMENU sub = CreatePopupMenu();
        AppendMenuA(sub, MF_STRING, kInnerA, "Inner A");
        AppendMenuA(sub, MF_STRING, kInnerB, "Inner B");
        // The sub-menu becomes part of the top menu, so destroying the top menu in TearDown also
        // destroys it.
        AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
    }
    void TearDown() override
    {
        DestroyMenu(menu);
        engine->Release();
        SkinTest::TearDown();
    }

    // Queues the input, tracks the menu at (100, 100) and returns the command that arrived (0: none).
    UINT Track(const std::vector<Input>& script)
    {
        // All input is queued before TrackPopupMenu, which runs until every menu level closes and
        // consumes the queued input along the way.
        for (const Input& input : script) {
            if (input.kind == Input::Key) {
                user::DeliverKey(input.key, true);
                user::DeliverKey(input.key, false);
            } else {
                user::DeliverMouseMove(input.at.x, input.at.y);
                if (input.kind == Input::Click) {
                    user::DeliverMouseButton(user::MouseButton::Left, true);
                    user::DeliverMouseButton(user::MouseButton::Left, false);
                }
            }
        }
        ISkinRootElement* root = nullptr;
        engine->GetRootElement(window, &root);
        auto* skinMenu = As<ISkinMenu>(root, IID_ISkinMenu);
        EXPECT_NE(skinMenu, nullptr);
        EXPECT_EQ(skinMenu->TrackPopupMenu(menu, 100, 100), S_OK);
        skinMenu->Release();
        root->Release();
        // No window of the skin's menu class may remain once tracking returns.
        EXPECT_EQ(FindWindowA(kSkinMenuClass, nullptr), nullptr); // every level closed
        // The chosen command arrives as WM_COMMAND posted to the form's window. If several arrive,
        // the last one wins, and every other message is dispatched so that none is left in the
        // queue for the next Track.
        UINT command = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_COMMAND && msg.hwnd == window)
                command = static_cast<UINT>(msg.wParam);
            else
                DispatchMessageA(&msg);
        }
        return command;
    }

    RecordingSink sink;
    HWND window = nullptr;
    ISkinEngine* engine = nullptr;
    HMENU menu = nullptr;
};

Input K(UINT key) { return {Input::Key, key, {}}; }
Input MoveTo(int x, int y) { return {Input::Move, 0, {x, y}}; }
Input PressAt(int x, int y) { return {Input::Click, 0, {x, y}}; }

TEST_F(SkinMenuTest, ScriptedInputChoosesTheRightCommand)
{
    // Items from y = 104: Play 104-124, separator 124-133, Gray 133-153, Checked 153-173, Sub 173-193;
    // the sub-menu opens beside Sub with Inner A at 173-193 and Inner B at 193-213.
    const struct {
        const char* what;
        std::vector<Input> script;
        UINT expected;
    } cases[] = {
        {"first item by keys", {K(VK_DOWN), K(VK_RETURN)}, kPlay},
        {"down skips the separator; a grayed item is not chosen", {K(VK_DOWN), K(VK_DOWN), K(VK_RETURN), K(VK_ESCAPE)}, 0},
        {"checked item", {K(VK_DOWN), K(VK_DOWN), K(VK_DOWN), K(VK_RETURN)}, kChecked},
        {"into the sub-menu", {K(VK_UP), K(VK_RIGHT), K(VK_DOWN), K(VK_RETURN)}, kInnerB},
        {"left closes the sub-menu only", {K(VK_UP), K(VK_RIGHT), K(VK_LEFT), K(VK_RETURN), K(VK_RETURN)}, kInnerA},
        {"escape cancels", {K(VK_ESCAPE)}, 0},
        {"mouse on an item", {MoveTo(130, 110), PressAt(130, 110)}, kPlay},
        {"mouse on a grayed item, then outside", {PressAt(130, 140), PressAt(350, 250)}, 0},
        {"mouse into the sub-menu", {MoveTo(130, 180), MoveTo(300, 200), PressAt(300, 200)}, kInnerB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Track(c.script), c.expected) << c.what;
}

TEST_F(SkinMenuTest, ABadHandleIsRefused)
{
    ISkinRootElement* root = nullptr;
    engine->GetRootElement(window, &root);
    auto* skinMenu = As<ISkinMenu>(root, IID_ISkinMenu);
    // A handle that names no menu is rejected with E_INVALIDARG, not tracked.
    EXPECT_EQ(skinMenu->TrackPopupMenu(reinterpret_cast<HMENU>(0x7777), 10, 10), E_INVALIDARG);
    skinMenu->Release();
    root->Release();
    // Only the form's own element tracks menus.
    ISkinElement* button = Find(engine, window, "Button Play");
    // A button element does not expose ISkinMenu at all.
    EXPECT_EQ(As<ISkinMenu>(button, IID_ISkinMenu), nullptr);
    button->Release();
}

TEST_F(SkinMenuTest, TheControlTellsTheLookOfTheLoadedSkinsMenus)
{
    // A control without a skin has no look to tell.
    ISkinEngine* empty = NewControl(NewWindow(0, 0), &sink);
    auto* none = As<ISkinMenuLook>(empty, IID_ISkinMenuLook);
    ASSERT_NE(none, nullptr);
    SkinMenuLook look{};
    EXPECT_EQ(none->GetMenuLook(&look), E_UNEXPECTED);
    // A null output pointer gives E_POINTER, distinct from the missing-skin error.
    EXPECT_EQ(none->GetMenuLook(nullptr), E_POINTER);
    none->Release();
    empty->Release();

    // Each skin loaded replaces the look: the menu's colours and its style's font.
    std::string other = kTestSkinXml;
    const std::string menu = R"(<menu style="caption" background="#202020" text="#FFFFFF" highlight="#2060C0")";
    // The replacement below only works if the exact menu element is found, so its presence is
    // asserted first.
    ASSERT_NE(other.find(menu), std::string::npos);
    other.replace(other.find(menu), menu.size(),
                  R"(<menu background="#F0F1F2" text="#101112" highlight="#2233EE" highlight-text="#FEFDFC" grayed="#909192")");
    const std::string otherPath = skinPath + ".other.skn";
    WriteArchive(otherPath, TestSkinEntries(other));
    const SkinCaptionStyle defaultFont = DefaultCaptionStyle();
    const struct {
        const std::string* path;
        COLORREF background, text, highlight;
        LONG height;
        const char* face;
    } skins[] = {
        {&otherPath, RGB(0xF0, 0xF1, 0xF2), RGB(0x10, 0x11, 0x12), RGB(0x22, 0x33, 0xEE), defaultFont.height,
         defaultFont.faceName},
        {&skinPath, RGB(0x20, 0x20, 0x20), RGB(0xFF, 0xFF, 0xFF), RGB(0x20, 0x60, 0xC0), 12, defaultFont.faceName},
    };
    auto* looks = As<ISkinMenuLook>(engine, IID_ISkinMenuLook);
    ASSERT_NE(looks, nullptr);
    // The other skin loads first and the original second, so the second check shows a later load
    // replacing the look rather than keeping the first one.
    for (const auto& skin : skins) {
        ASSERT_EQ(engine->LoadSkin(Wide(*skin.path).c_str()), S_OK) << *skin.path;
        ASSERT_EQ(looks->GetMenuLook(&look), S_OK);
        EXPECT_EQ(look.background, skin.background) << *skin.path;
        EXPECT_EQ(look.text, skin.text) << *skin.path;
        EXPECT_EQ(look.highlight, skin.highlight) << *skin.path;
        EXPECT_EQ(look.font.height, skin.height) << *skin.path;
        EXPECT_STREQ(look.font.faceName, skin.face) << *skin.path;
    }
    looks->Release();
}

} // namespace
} // namespace zv::skin::test
