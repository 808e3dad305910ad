// The main program on the desktop (an X server; Xvfb in CI) with the gtk display: its skinned
// main window comes up on the screen and, playing the built-in test camera, its preview shows the
// camera's colour bars. The picture is kept in ZV_TEST_PICTURES as zelvante-main-window.png.
// Clicked with real input (xdotool), its "Slides" tab shows the playlist window over the tab area
// (drawn as part of the main window) and its menu buttons open the skinned pop-up menus; a snapshot mode chosen there takes a timed
// snapshot of the camera into the snapshot folder beside the program and brings up the snapshot
// manager, and the menu checks the chosen mode. A skin chosen from the Options menu, and the first
// one again, show the program's captions, slider values and hidden position slider as before
// (zelvante-skin-light.png, zelvante-skin-dark-again.png); the Skin menu checks the skin in use, and
// the chat views, the chat input and the Slides list wear its colours (zelvante-light-views.png,
// zelvante-default-views-again.png).
#include "imagelib/PixImage.h"
#include "imagelib/PixImageType.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/program_screen_fixture.h" // Xlib last: its macros would spoil our headers

namespace zv::app::testing {
namespace {

// A colour attribute ("#RRGGBB") of the skin's element (or form) of that name.
std::optional<COLORREF> SkinColour(const std::string& name, const char* formName = "Skin Main")
{
    pugi::xml_document document;
    if (!document.load_file(ZV_SKIN_XML))
        return std::nullopt;
    const pugi::xml_node form = document.child("skin").find_child_by_attribute("form", "name", formName);
    const pugi::xml_node element =
        name == formName ? form
                         : form.find_node([&](const pugi::xml_node& node) { return name == node.attribute("name").as_string(); });
    unsigned r = 0, g = 0, b = 0;
    if (!element || std::sscanf(element.attribute("color").as_string(), "#%2x%2x%2x", &r, &g, &b) != 3)
        return std::nullopt;
    return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

// The description of the other skin the program ships (Skins/Light.skn).
std::string LightSkinXml()
{
    return (std::filesystem::path(ZV_SKIN_XML).parent_path().parent_path() / "light" / "skin.xml").string();
}

using MainWindowGuiTest = ProgramOnScreenTest;

// The program started on the X screen, its main window shown and painted (the camera's bars in its
// preview).
class RunningProgram : public ProgramOnScreenTest {
protected:
    void SetUp() override
    {
        ProgramOnScreenTest::SetUp();
        if (!Ready())
            return;
        copy = &NewCopy();
        ASSERT_TRUE(copy->Start({"/play"}));
        ASSERT_TRUE(WaitForMainWindow([&](const RECT& place) {
            const auto picture = screen->Capture(place);
            return picture && ShowsColourBars(Pixels(*picture));
        })) << "the main window never showed the test camera on the X screen";
        // The pointer rests on the window's version line, away from everything the tests click.
        ASSERT_TRUE(XdoTool(PointerTo(POINT{main.left + 20, main.top + 620})));
    }

    // Help's last item opens the program's message box about itself: its place on the screen,
    // once it is the one window more than `before`.
    RECT OpenAboutBox(const std::map<Window, RECT>& before)
    {
        std::vector<RECT> shown;
        EXPECT_TRUE(XdoTool(ClickAt(OnScreen("Menu Help"))));
        EXPECT_TRUE(Eventually([&] { return !(shown = NewWindows(*screen, before)).empty(); },
                               std::chrono::seconds(10)))
            << "no menu appeared after the click on Help";
        if (shown.size() != 1)
            return RECT{};
        const RECT help = shown[0];
        const RECT about{help.left + 2, help.bottom - 24, help.right - 2, help.bottom - 2};
        EXPECT_TRUE(XdoTool(ClickAt(about)));
        // The message box, captioned as the program's message boxes are, in place of the menu.
        RECT box{};
        EXPECT_TRUE(Eventually(
            [&] {
                box = screen->PlaceOfNamed("Zelvante message");
                return box.right > box.left && NewWindows(*screen, before).size() == 1;
            },
            std::chrono::seconds(10)))
            << "no message box appeared after the click on About";
        return box;
    }

    // Options, then a hover on its "&Snapshot mode": the two menus' places, once both show.
    std::pair<RECT, RECT> OpenSnapshotModeMenu(const std::map<Window, RECT>& before)
    {
        std::vector<RECT> shown;
        EXPECT_TRUE(XdoTool(ClickAt(OnScreen("Menu Options"))));
        EXPECT_TRUE(Eventually([&] { return (shown = NewWindows(*screen, before)).size() == 1; },
                               std::chrono::seconds(10)))
            << "no menu appeared after the click on Options (" << shown.size() << " new windows)";
        if (shown.size() != 1)
            return {};
        const RECT options = shown[0];
        EXPECT_TRUE(XdoTool(PointerTo(MenuItem(options, kSnapshotModeItem))));
        EXPECT_TRUE(Eventually([&] { return (shown = NewWindows(*screen, before)).size() == 2; },
                               std::chrono::seconds(10)))
            << "no sub-menu appeared over Snapshot mode";
        if (shown.size() != 2)
            return {};
        return {options, SamePlace(shown[0], options) ? shown[1] : shown[0]};
    }

    // The middle of item `index` of a skinned menu at `menu`: rows of 26 pixels below a padding of
    // 4 (no separator comes before the items looked for here).
    static POINT MenuItem(const RECT& menu, int index)
    {
        return POINT{menu.left + 60, menu.top + 4 + 26 * index + 13};
    }
    // The check column of that item.
    static RECT CheckColumn(const RECT& menu, int index)
    {
        return RECT{menu.left + 4, menu.top + 4 + 26 * index + 2, menu.left + 24, menu.top + 4 + 26 * (index + 1) - 2};
    }
    // Whether the check column holds a mark: anything but one plain colour.
    bool Checked(const RECT& menu, int index) const
    {
        const std::vector<COLORREF> colours = Colours(*screen, CheckColumn(menu, index));
        return std::any_of(colours.begin(), colours.end(), [&](COLORREF c) { return c != colours.front(); });
    }

    void CloseMenus(const std::map<Window, RECT>& before)
    {
        for (int press = 0; press < 3 && !NewWindows(*screen, before).empty(); ++press) {
            EXPECT_TRUE(XdoTool("key Escape"));
            Eventually([&] { return NewWindows(*screen, before).size() < 2; }, std::chrono::seconds(2));
        }
        EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, std::chrono::seconds(10)))
            << "Escape left a menu on the screen";
    }

    // "&Snapshot mode" is the seventh item of Options; "&Off" and "&Single snapshot" the first two
    // of its sub-menu.
    static constexpr int kSnapshotModeItem = 6;
    static constexpr int kOffItem = 0;
    static constexpr int kSingleItem = 1;

    ProgramCopy* copy = nullptr;
};

TEST_F(MainWindowGuiTest, ShowsTheSkinnedWindowWithTheCameraInItsPreview)
{
    ASSERT_TRUE(NewCopy().Start({"/play"}));
    ASSERT_TRUE(WaitForMainWindow()) << "the main window never showed on the X screen";

    // Playing: the preview over the skin's video frame shows the camera's bars.
    std::unique_ptr<gdi::Surface> picture;
    EXPECT_TRUE(Eventually([&] {
        picture = screen->Capture(main);
        return picture && ShowsColourBars(Pixels(*picture));
    })) << "the preview never showed the test camera";
    ASSERT_NE(picture, nullptr);
    if (const char* folder = std::getenv("ZV_TEST_PICTURES"); folder && *folder) {
        EXPECT_TRUE(SavePng(*picture, std::string(folder) + "/zelvante-main-window.png"));
    }
}

using MainWindowGuiInputTest = RunningProgram;

TEST_F(MainWindowGuiInputTest, TheSlidesTabShowsThePlaylistWindowOverTheTabArea)
{
    const RECT slides = OnScreen("Button Tab3M");
    const RECT adjust = OnScreen("Button Tab1M");
    const RECT playlist = OnScreen("Static playlist");
    const RECT tabArea = OnScreen("Tab Panel 3");
    // At the start the "Adjust" tab is the selected one, "Slides" is not: their ends look apart.
    const std::vector<COLORREF> selected = Colours(*screen, TabStrip(adjust));
    const std::vector<COLORREF> unselected = Colours(*screen, TabStrip(slides));
    ASSERT_FALSE(selected.empty());
    ASSERT_NE(selected, unselected) << "the selected and the unselected tab look the same";
    const std::map<Window, RECT> before = ViewableWindows(*screen);
    for (const RECT& place : NewWindows(*screen, before))
        ADD_FAILURE() << "a window before the click at " << place.left << "," << place.top;

    ASSERT_TRUE(XdoTool(ClickAt(slides)));

    // The playlist window lies over the playlist frame within the tab area, drawn as part of the main
    // window (no window of its own for the desktop): its thin border exactly along the frame's edge,
    // and the empty list within it looks like the skin's dark frame it lies on, not like a white
    // desktop window.
    EXPECT_GE(playlist.left, tabArea.left);
    EXPECT_GE(playlist.top, tabArea.top);
    EXPECT_LE(playlist.right, tabArea.right);
    EXPECT_LE(playlist.bottom, tabArea.bottom);
    const std::optional<COLORREF> frame = SkinColour("Static playlist");
    ASSERT_TRUE(frame.has_value());
    const auto allOf = [&](const RECT& area, const std::function<bool(COLORREF)>& holds) {
        const std::vector<COLORREF> colours = Colours(*screen, area);
        return !colours.empty() && std::all_of(colours.begin(), colours.end(), holds);
    };
    const RECT inside{playlist.left + 4, playlist.top + 4, playlist.right - 4, playlist.bottom - 4};
    const RECT edges[] = {{playlist.left, playlist.top, playlist.right, playlist.top + 1},
                          {playlist.left, playlist.bottom - 1, playlist.right, playlist.bottom},
                          {playlist.left, playlist.top, playlist.left + 1, playlist.bottom},
                          {playlist.right - 1, playlist.top, playlist.right, playlist.bottom}};
    EXPECT_TRUE(Eventually(
        [&] {
            return allOf(inside, [&](COLORREF c) { return c == *frame; }) &&
                   std::all_of(std::begin(edges), std::end(edges),
                               [&](const RECT& edge) { return allOf(edge, [&](COLORREF c) { return c != *frame; }); });
        },
        std::chrono::seconds(10)))
        << "the playlist is not drawn with its border along its frame, in the colour of the skin's frame";
    EXPECT_TRUE(NewWindows(*screen, before).empty()) << "the playlist came up as a window of its own";

    // "Slides" takes the selected look and "Adjust" the unselected one.
    EXPECT_TRUE(Eventually([&] { return Colours(*screen, TabStrip(slides)) == selected; }, std::chrono::seconds(10)))
        << "the Slides tab never took the selected look";
    EXPECT_EQ(Colours(*screen, TabStrip(adjust)), unselected);
    KeepPicture(*screen, main, "zelvante-slides-tab.png");
}

TEST_F(MainWindowGuiInputTest, TheMenuButtonsOpenTheirPopUpMenus)
{
    const RECT options = OnScreen("Menu Options");
    const std::map<Window, RECT> before = ViewableWindows(*screen);

    ASSERT_TRUE(XdoTool(ClickAt(options)));

    // The pop-up, a new top-level window, hangs from the element's bottom-left corner.
    std::vector<RECT> shown;
    ASSERT_TRUE(Eventually([&] { return !(shown = NewWindows(*screen, before)).empty(); },
                           std::chrono::seconds(10)))
        << "no menu appeared after the click on Options";
    ASSERT_EQ(shown.size(), 1u);
    const RECT menu = shown[0];
    EXPECT_EQ(menu.left, options.left);
    EXPECT_EQ(menu.top, options.bottom);
    EXPECT_GT(menu.bottom - menu.top, 26 * 3) << "the Options menu has more than three items";
    KeepPicture(*screen, Union(main, menu), "zelvante-options-menu.png");

    ASSERT_TRUE(XdoTool("key Escape"));
    EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, std::chrono::seconds(10)))
        << "Escape left the menu on the screen";

    const RECT box = OpenAboutBox(before);
    ASSERT_GT(box.right, box.left);
    // Its OK button, at its place in the skin's message form, which fills the box below its
    // caption within an even border (a long text moves the button down by as much as the box
    // grows).
    const std::optional<RECT> ok = SkinElementPlace("Button Msg OK", "Skin Msg");
    ASSERT_TRUE(ok.has_value());
    const int border = (box.right - box.left - 400) / 2;
    const RECT client{box.left + border, box.bottom - border - 180, box.right - border, box.bottom - border};
    ASSERT_TRUE(XdoTool(ClickAt(Offset(*ok, client))));
    EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, std::chrono::seconds(10)))
        << "OK left the message box on the screen";
}

// The snapshots in the copy's snapshot folder.
std::vector<std::string> SnapshotFiles(const InstalledProgram& machine)
{
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Folder() + "/~Temp~SnapShots", error)) {
        // A file being written has a name of its own until it is whole.
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path().string());
    }
    return files;
}

// A JPEG's pixels as bottom-up BGR rows, as ShowsColourBars reads them.
std::vector<BYTE> JpegPixels(const std::string& path, LONG& width, LONG& height)
{
    CPixImage image;
    std::vector<BYTE> bgr;
    if (!image.Load(path.c_str(), PIXIMAGE_JPG))
        return bgr;
    width = image.GetWidth();
    height = image.GetHeight();
    for (LONG y = 0; y < height; ++y) {
        for (LONG x = 0; x < width; ++x) {
            const PixColor c = image.GetColorAt(x, y);
            bgr.insert(bgr.end(), {PixBlue(c), PixGreen(c), PixRed(c)});
        }
    }
    return bgr;
}

TEST_F(MainWindowGuiInputTest, TheSingleSnapshotModeTakesASnapshotOfTheCameraAndIsChecked)
{
    std::map<Window, RECT> before = ViewableWindows(*screen);
    ASSERT_TRUE(SnapshotFiles(copy->Machine()).empty());

    // At first the mode is off.
    auto [options, modes] = OpenSnapshotModeMenu(before);
    ASSERT_GT(modes.right, modes.left);
    EXPECT_TRUE(Checked(modes, kOffItem)) << "Off is not checked at first";
    EXPECT_FALSE(Checked(modes, kSingleItem));
    KeepPicture(*screen, Union(main, Union(options, modes)), "zelvante-snapshot-mode-off.png");
    ASSERT_TRUE(XdoTool(ClickAt(MenuItem(modes, kSingleItem))));
    EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, std::chrono::seconds(10)))
        << "the menus stayed after the choice";

    // After the countdown one snapshot of the playing camera lies in the snapshot folder.
    std::vector<std::string> files;
    ASSERT_TRUE(Eventually([&] { return !(files = SnapshotFiles(copy->Machine())).empty(); },
                           std::chrono::seconds(30)))
        << "no snapshot was written";
    ASSERT_EQ(files.size(), 1u);
    LONG width = 0, height = 0;
    const std::vector<BYTE> pixels = JpegPixels(files[0], width, height);
    ASSERT_FALSE(pixels.empty()) << files[0] << " is no JPEG";
    EXPECT_GT(width, 0);
    EXPECT_TRUE(ShowsColourBars(pixels)) << "the snapshot does not show the camera";

    // The snapshot manager comes up beside the main window.
    RECT manager{};
    EXPECT_TRUE(Eventually([&] {
        manager = screen->PlaceOfNamed("Snapshot manager");
        return manager.right > manager.left;
    })) << "the snapshot manager did not come up";
    KeepPicture(*screen, Union(main, manager), "zelvante-snapshot-taken.png");
    // It opens over the main window's menu buttons: moved below them, as a user would drag it.
    ASSERT_TRUE(XdoTool("search --name '^Snapshot manager$' windowmove %@ " + std::to_string(main.left) + " " +
                        std::to_string(main.bottom + 8)));
    ASSERT_TRUE(Eventually([&] { return screen->PlaceOfNamed("Snapshot manager").top > main.bottom; },
                           std::chrono::seconds(10)))
        << "the snapshot manager did not move";
    // It lists the snapshot the main program wrote: the camera's bars in a thumbnail of its list's
    // first row (the list is the left two thirds, its live picture right of them; its lower part
    // may lie below the screen's edge now).
    manager = screen->PlaceOfNamed("Snapshot manager");
    manager.bottom = std::min(manager.bottom, manager.top + (manager.bottom - manager.top) / 2);
    const RECT list{manager.left, manager.top, manager.left + (manager.right - manager.left) * 2 / 3, manager.bottom};
    EXPECT_TRUE(Eventually([&] {
        std::vector<BYTE> bgr;
        for (const COLORREF c : Colours(*screen, list))
            bgr.insert(bgr.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
        return ShowsColourBars(bgr);
    }, std::chrono::seconds(10))) << "the snapshot manager does not list the snapshot";
    KeepPicture(*screen, manager, "zelvante-snapshot-listed.png");

    // Its mode stays chosen: the menu checks it.
    before = ViewableWindows(*screen);
    std::tie(options, modes) = OpenSnapshotModeMenu(before);
    ASSERT_GT(modes.right, modes.left);
    EXPECT_TRUE(Checked(modes, kSingleItem)) << "Single snapshot is not checked";
    EXPECT_FALSE(Checked(modes, kOffItem));
    KeepPicture(*screen, Union(main, Union(options, modes)), "zelvante-snapshot-mode-single.png");
    CloseMenus(before);

    // The main program's end asks the snapshot manager to close, which then asks about the unsaved
    // snapshot and stays: it is ended here, by its process id.
    for (const user::WindowEntry& entry : user::TopLevelWindows()) {
        if (entry.caption == "Snapshot manager" && entry.processId > 0)
            kill(static_cast<pid_t>(entry.processId), SIGKILL);
    }
}

// Where the message box's skinned client area lies on the screen: the form fills the box below
// its caption within an even border and starts with the accent line across its top.
RECT MessageBoxClient(const XScreen& screen, const RECT& box, int formWidth, COLORREF accent)
{
    const int border = (box.right - box.left - formWidth) / 2;
    const auto picture = screen.Capture(box);
    if (!picture)
        return RECT{};
    for (int y = 0; y < picture->Height(); ++y) {
        if (picture->GetPixel(picture->Width() / 2, y) == accent)
            return RECT{box.left + border, box.top + y, box.right - border, box.bottom - border};
    }
    return RECT{};
}

TEST_F(MainWindowGuiInputTest, TheAboutBoxLiesOverThePreviewAndShowsItsWholeText)
{
    const std::optional<RECT> text = SkinElementPlace("Static Msg Message", "Skin Msg");
    const std::optional<RECT> ok = SkinElementPlace("Button Msg OK", "Skin Msg");
    const std::optional<COLORREF> card = SkinColour("Skin Msg", "Skin Msg");
    const std::optional<COLORREF> accent = SkinColour("Msg Line", "Skin Msg");
    ASSERT_TRUE(text && ok && card && accent);
    constexpr int kFormWidth = 400, kFormHeight = 180;
    const std::map<Window, RECT> before = ViewableWindows(*screen);

    const RECT box = OpenAboutBox(before);
    ASSERT_GT(box.right, box.left);
    // Once the box has painted its form.
    RECT client{};
    ASSERT_TRUE(Eventually([&] {
        client = MessageBoxClient(*screen, box, kFormWidth, *accent);
        return client.bottom > client.top;
    })) << "the box shows no accent line of its form";
    // The camera plays all along: the preview is live behind the box.
    const RECT video = OnScreen("Frame Video");
    ASSERT_TRUE(std::max(video.left, client.left) < std::min(video.right, client.right) &&
                std::max(video.top, client.top) < std::min(video.bottom, client.bottom))
        << "the box does not lie over the preview: nothing to see";
    // For a few of the camera's frames: the box's margins keep the form's colour and none of the
    // camera's bars show through the box.
    for (int look = 0; look < 5; ++look) {
        const auto picture = screen->Capture(client);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(ShowsColourBars(Pixels(*picture))) << "the preview shows over the message box";
        for (int y = 8; y < picture->Height() - 8; y += 16) {
            EXPECT_EQ(picture->GetPixel(8, y), *card) << "left margin at " << y;
            EXPECT_EQ(picture->GetPixel(picture->Width() - 8, y), *card) << "right margin at " << y;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    KeepPicture(*screen, Union(main, box), "zelvante-about-box.png");

    // Eight lines: the form grew, and its text goes on below where the skin's message element
    // ends, down to the buttons, which moved down by as much.
    const int grown = (client.bottom - client.top) - kFormHeight;
    EXPECT_GT(grown, 0) << "the box did not grow with its text";
    const auto picture = screen->Capture(client);
    ASSERT_NE(picture, nullptr);
    int written = 0;
    for (int y = text->bottom; y < std::min(picture->Height(), ok->top + grown); ++y) {
        for (int x = text->left; x < text->right; ++x) {
            const COLORREF c = picture->GetPixel(x, y);
            written += GetRValue(c) > 0xA0 && GetGValue(c) > 0xA0 && GetBValue(c) > 0xA0;
        }
    }
    EXPECT_GT(written, 20) << "no text below the skin's message element";
    // The OK button at its moved place: the accent colour of its face.
    EXPECT_NE(picture->GetPixel((ok->left + ok->right) / 2, ok->top + grown + 3), *card) << "no OK button there";
    KeepPicture(*screen, box, "zelvante-about-box-alone.png");

    ASSERT_TRUE(XdoTool(ClickAt(RECT{client.left + ok->left, client.top + ok->top + grown,
                                     client.left + ok->right, client.top + ok->bottom + grown})));
    EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, std::chrono::seconds(10)))
        << "OK at its moved place left the message box on the screen";
}

// The box answers the keyboard as the user expects of a message box: Return presses its OK,
// Escape closes it as well, each time it is opened.
TEST_F(MainWindowGuiInputTest, TheAboutBoxClosesWithReturnAndWithEscape)
{
    const std::map<Window, RECT> before = ViewableWindows(*screen);
    for (const char* key : {"Return", "Escape"}) {
        const RECT box = OpenAboutBox(before);
        ASSERT_GT(box.right, box.left) << key;
        ASSERT_TRUE(XdoTool(std::string("key ") + key));
        EXPECT_TRUE(Eventually([&] { return NewWindows(*screen, before).empty(); }, std::chrono::seconds(10)))
            << key << " left the message box on the screen";
    }
}

// What an element shows: the columns where something stands out from the area's most common
// colour (text written there, a slider's thumb; the track is too faint), or none.
struct Ink {
    COLORREF background = CLR_INVALID;
    int left = 0, right = 0; // from the area's left edge; equal when nothing stands out
};

Ink InkOf(const XScreen& screen, const RECT& area)
{
    Ink ink;
    const auto picture = screen.Capture(area);
    if (!picture)
        return ink;
    std::map<COLORREF, int> counts;
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x)
            ++counts[picture->GetPixel(x, y)];
    }
    ink.background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                         return a.second < b.second;
                     })->first;
    const auto far = [](int a, int b) { return std::abs(a - b) >= 56; };
    ink.left = picture->Width();
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x) {
            const COLORREF c = picture->GetPixel(x, y);
            if (far(GetRValue(c), GetRValue(ink.background)) || far(GetGValue(c), GetGValue(ink.background)) ||
                far(GetBValue(c), GetBValue(ink.background))) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
            }
        }
    }
    if (ink.right == 0)
        ink.left = 0;
    return ink;
}

TEST_F(MainWindowGuiInputTest, AnotherSkinShowsTheCaptionsSlidersAndHiddenElementsOfTheProgram)
{
    // The elements whose texts, thumbs and visibility the program sets; both skins lay them out
    // alike and write in one font.
    const char* const elements[] = {"Static FPS",      "Static Source",     "Static Program Version",
                                    "Static Driver Version", "Scroll Brightness", "Scroll Contrast",
                                    "Scroll Video Position"};
    const POINT rest{main.left + 20, main.top + 620};
    const auto read = [&] {
        std::map<std::string, Ink> inks;
        for (const char* element : elements)
            inks[element] = InkOf(*screen, OnScreen(element));
        return inks;
    };

    // A colour slider moved by a click near the right end of its track.
    const RECT contrast = OnScreen("Scroll Contrast");
    const Ink unmoved = InkOf(*screen, contrast);
    ASSERT_TRUE(XdoTool(ClickAt(POINT{contrast.right - 20, (contrast.top + contrast.bottom) / 2})));
    ASSERT_TRUE(XdoTool(PointerTo(rest)));
    ASSERT_TRUE(Eventually([&] { return InkOf(*screen, contrast).left > unmoved.left + 40; },
                           std::chrono::seconds(10)))
        << "the contrast slider did not move";
    const std::map<std::string, Ink> before = read();
    for (const char* element : {"Static FPS", "Static Source", "Static Program Version", "Static Driver Version"})
        EXPECT_GT(before.at(element).right, before.at(element).left) << element << " shows no text";
    EXPECT_EQ(before.at("Scroll Video Position").right, 0) << "the position slider shows while the camera plays";

    const struct {
        int skinMenuPosition;
        bool sameSkin; // the skin of `before`: the very columns; else the same within anti-aliasing
        const char* picture;
    } changes[] = {
        {1, false, "zelvante-skin-light.png"},
        {0, true, "zelvante-skin-dark-again.png"},
    };
    for (const auto& change : changes) {
        ChooseSkin(change.skinMenuPosition);
        ASSERT_TRUE(XdoTool(PointerTo(rest)));
        const int slack = change.sameSkin ? 0 : 2;
        std::string differing;
        const bool same = Eventually(
            [&] {
                const std::map<std::string, Ink> now = read();
                differing.clear();
                if ((now.at("Static FPS").background == before.at("Static FPS").background) != change.sameSkin)
                    differing = "(the skin did not change)";
                for (const char* element : elements) {
                    const Ink &was = before.at(element), &is = now.at(element);
                    if (std::abs(is.left - was.left) > slack || std::abs(is.right - was.right) > slack)
                        differing += std::string(" ") + element + ": " + std::to_string(is.left) + "-" +
                                     std::to_string(is.right) + " for " + std::to_string(was.left) + "-" +
                                     std::to_string(was.right) + ";";
                }
                return differing.empty();
            },
            std::chrono::seconds(10));
        KeepPicture(*screen, main, change.picture);
        EXPECT_TRUE(same) << change.picture << ":" << differing;
    }
}

// The other skin chosen from the Options menu, then the first one again: the Skin menu checks the
// skin in use, the chat views, the empty chat input and the Slides list wear its colours, and the
// Options label looks as before once its menus are gone.
TEST_F(MainWindowGuiInputTest, AChosenSkinIsCheckedAndWornByTheViewsAndTheSlidesList)
{
    const POINT rest{main.left + 20, main.top + 620};
    const RECT optionsLabel = OnScreen("Menu Options");
    const std::vector<COLORREF> labelAtRest = Colours(*screen, optionsLabel);
    const auto within = [](const RECT& r) { return RECT{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}; };
    const auto allOf = [&](const RECT& area, COLORREF colour) {
        const std::vector<COLORREF> colours = Colours(*screen, area);
        return !colours.empty() && std::all_of(colours.begin(), colours.end(), [&](COLORREF c) { return c == colour; });
    };
    const std::string light = LightSkinXml();
    const struct {
        int position; // in the Skin menu
        const char* xml;
        const char* picture;
        const char* menuPicture;
    } skins[] = {
        {1, light.c_str(), "zelvante-light-views.png", "zelvante-light-skin-menu.png"},
        {0, ZV_SKIN_XML, "zelvante-default-views-again.png", "zelvante-default-skin-menu.png"},
    };
    for (const auto& skin : skins) {
        ChooseSkin(skin.position);
        // The pointer still where the chosen item was.
        if (skin.position == 0) {
            EXPECT_TRUE(Eventually([&] { return Colours(*screen, optionsLabel) == labelAtRest; }, std::chrono::seconds(10)))
                << "the Options label does not look as before its menus";
            KeepPicture(*screen, Union(main, optionsLabel), "zelvante-options-label-after-menus.png");
        }
        ASSERT_TRUE(XdoTool(PointerTo(rest)));
        const COLORREF background = SkinMenuBackground(skin.xml);
        for (const char* view : {"Static Chat General Mid", "Static Chat Private Mid1", "Static Chat Send Mid"}) {
            EXPECT_TRUE(Eventually([&] { return allOf(within(OnScreen(view)), background); }, std::chrono::seconds(10)))
                << view << " does not wear the skin's colours (" << skin.picture << ")";
        }
        ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Button Tab3M"))));
        EXPECT_TRUE(Eventually([&] { return allOf(within(OnScreen("Static playlist")), background); },
                               std::chrono::seconds(10)))
            << "the Slides list does not wear the skin's colours (" << skin.picture << ")";
        KeepPicture(*screen, main, skin.picture);
        ASSERT_TRUE(XdoTool(ClickAt(OnScreen("Button Tab1M"))));
        ASSERT_TRUE(XdoTool(PointerTo(rest)));

        const std::map<Window, RECT> before = ViewableWindows(*screen);
        const RECT menu = OpenSkinMenu(before);
        ASSERT_GT(menu.bottom, menu.top);
        EXPECT_TRUE(Checked(menu, skin.position)) << "the skin in use is not checked (" << skin.menuPicture << ")";
        EXPECT_FALSE(Checked(menu, 1 - skin.position)) << "a skin not in use is checked (" << skin.menuPicture << ")";
        KeepPicture(*screen, Union(main, menu), skin.menuPicture);
        CloseMenus(before);
        ASSERT_TRUE(XdoTool(PointerTo(rest)));
    }
    EXPECT_TRUE(Eventually([&] { return Colours(*screen, optionsLabel) == labelAtRest; }, std::chrono::seconds(10)))
        << "the Options label does not look as before its menus";
}

} // namespace
} // namespace zv::app::testing
