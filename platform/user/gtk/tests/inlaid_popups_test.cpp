// Which owned pop-ups the gtk display draws inside their owner's desktop window.
#include "platform/user/gtk/inlaid_popups.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::user::gtk {
namespace {

// Handles made from small integers give each case distinct windows without creating any. Here they
// serve only as identities in TopLevelPlacement and as keys of the Inlay maps.
HWND Handle(int n) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(n)); }

const HWND kMain = Handle(1);
const HWND kPreview = Handle(2);
const HWND kMenu = Handle(3);
const HWND kSubMenu = Handle(4);

// The owner spans 1000 x 680 pixels from (100, 100). kFrame, from (116, 148) to (756, 628), lies
// wholly inside it.
constexpr RECT kMainRect{100, 100, 1100, 780};
constexpr RECT kFrame{116, 148, 756, 628};

// Flags not set here keep TopLevelPlacement's own defaults. Each wrapper below changes one flag on
// a copy, so they can be nested around a PopUp.
TopLevelPlacement PopUp(HWND hwnd, HWND owner, RECT rect, bool visible = true)
{
    TopLevelPlacement popUp;
    popUp.hwnd = hwnd;
    popUp.owner = owner;
    popUp.rect = rect;
    popUp.visible = visible;
    return popUp;
}

// The owner has no owner of its own. minimised is separate from visible: "over a minimised owner"
// passes false and true and expects the pop-up still inlaid, unlike a merely hidden owner.
TopLevelPlacement Main(bool visible = true, bool minimised = false)
{
    TopLevelPlacement main = PopUp(kMain, nullptr, kMainRect, visible);
    main.minimised = minimised;
    return main;
}

TopLevelPlacement Topmost(TopLevelPlacement placement)
{
    placement.topmost = true;
    return placement;
}

TopLevelPlacement WithSystemMenu(TopLevelPlacement placement)
{
    placement.systemMenu = true;
    return placement;
}

TopLevelPlacement Captioned(TopLevelPlacement placement)
{
    placement.captioned = true;
    return placement;
}

// All four edges shift alike. Moved(kFrame, 400, 0) is {516, 148, 1156, 628}, whose right edge
// 1156 passes the owner's 1100.
RECT Moved(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// topFirst lists the desktop's windows from the top of the stacking down. before is the previous
// result passed back in, and window is the one whose host is checked.
struct Case {
    std::string name;
    std::vector<TopLevelPlacement> topFirst;
    std::map<HWND, Inlay> before;
    HWND window;
    HWND host; // null: a window of its own
};

TEST(InlaidPopUpsTest, AFramelessPopUpOverItsShownOwnerIsDrawnInsideIt)
{
    const RECT screen{0, 0, 1280, 1024};
    // The before maps test what sticks. Moving the owner by (120, 80) puts it at {220, 180, 1220,
    // 860}, so kFrame's left edge 116 lies outside it; a pop-up already inlaid stays so, while one
    // not inlaid before is not taken in. A sub-menu follows its menu: inside the owner gives host
    // kMain, but a menu reaching y 900, past the owner's 780, leaves both as windows of their own.
    const Case cases[] = {
        {"inside its owner", {PopUp(kPreview, kMain, kFrame), Main()}, {}, kPreview, kMain},
        {"reaching past the owner's edge", {PopUp(kMenu, kMain, RECT{900, 700, 1100, 900}), Main()}, {}, kMenu, nullptr},
        {"full screen", {PopUp(kPreview, kMain, screen), Main()}, {{kPreview, Inlay{kMain, kFrame}}}, kPreview, nullptr},
        {"hidden", {PopUp(kPreview, kMain, kFrame, false), Main()}, {}, kPreview, nullptr},
        {"with a system menu (a skinned window)",
         {WithSystemMenu(PopUp(kPreview, kMain, kFrame)), Main()}, {}, kPreview, nullptr},
        {"topmost (a menu)", {Topmost(PopUp(kMenu, kMain, RECT{110, 130, 300, 400})), Main()}, {}, kMenu, nullptr},
        {"captioned (a dialog)", {Captioned(PopUp(kPreview, kMain, kFrame)), Main()}, {}, kPreview, nullptr},
        {"not owned", {PopUp(kPreview, nullptr, kFrame), Main()}, {}, kPreview, nullptr},
        {"over a hidden owner", {PopUp(kPreview, kMain, kFrame), Main(false)}, {}, kPreview, nullptr},
        {"over a minimised owner", {PopUp(kPreview, kMain, kFrame), Main(false, true)}, {}, kPreview, kMain},
        {"the owner moved by the desktop, the pop-up not yet",
         {PopUp(kPreview, kMain, kFrame), [] { auto m = Main(); m.rect = Moved(kMainRect, 120, 80); return m; }()},
         {{kPreview, Inlay{kMain, kFrame}}}, kPreview, kMain},
        {"the same, had it not been inside before",
         {PopUp(kPreview, kMain, kFrame), [] { auto m = Main(); m.rect = Moved(kMainRect, 120, 80); return m; }()},
         {}, kPreview, nullptr},
        {"inside before, now resized past the edge",
         {PopUp(kPreview, kMain, RECT{116, 148, 1200, 628}), Main()},
         {{kPreview, Inlay{kMain, kFrame}}}, kPreview, nullptr},
        {"inside before, now moved partly past the owner's edge",
         {PopUp(kPreview, kMain, Moved(kFrame, 400, 0)), Main()}, {{kPreview, Inlay{kMain, kFrame}}}, kPreview, nullptr},
        {"inside before, now moved off the owner",
         {PopUp(kPreview, kMain, Moved(kFrame, 1200, 0)), Main()}, {{kPreview, Inlay{kMain, kFrame}}}, kPreview, nullptr},
        {"a pop-up owned by a pop-up inside the owner",
         {PopUp(kSubMenu, kMenu, RECT{300, 200, 400, 300}), PopUp(kMenu, kMain, RECT{110, 130, 300, 400}), Main()},
         {}, kSubMenu, kMain},
        {"a pop-up owned by a pop-up of its own",
         {PopUp(kSubMenu, kMenu, RECT{300, 200, 400, 300}), PopUp(kMenu, kMain, RECT{900, 700, 1100, 900}), Main()},
         {}, kSubMenu, nullptr},
    };
    for (const Case& c : cases) {
        // A window absent from the result counts as a null host. The owner must never appear as
        // inlaid in its own map.
        const std::map<HWND, Inlay> inlaid = InlaidPopUps(c.topFirst, c.before);
        const auto found = inlaid.find(c.window);
        EXPECT_EQ(found == inlaid.end() ? nullptr : found->second.host, c.host) << c.name;
        EXPECT_FALSE(inlaid.contains(kMain)) << c.name << ": the owner itself";
    }
}

} // namespace
} // namespace zv::user::gtk
