// Screen cast frames into the screen context's surface, and the choice of the screen's reader;
// neither needs a display.
#include "platform/user/gtk/portal_screen_reader.h"
#include "platform/user/gtk/screen_frame_copy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using zv::gdi::PixelFormat;
using zv::gdi::RowOrder;
using zv::gdi::Surface;
using zv::user::gtk::CopyScreenFrame;
using zv::user::gtk::ScreenFrameView;

// Its blue of 3 differs from the frame's constant blue 200 and from black, so any pixel the copy
// wrongly touched or missed shows.
constexpr COLORREF kMarker = RGB(1, 2, 3); // what the surface held before the copy

// A frame whose pixel (x, y) is RGB(x * 10, y * 20, 200), its four bytes in the order asked,
// rows `padding` bytes longer than the pixels.
struct TestFrame {
    // view holds pointers into bytes, so it stays valid only while this object's bytes stay where
    // they are.
    std::vector<BYTE> bytes;
    ScreenFrameView view;

    TestFrame(int width, int height, bool redFirst, int padding)
    {
        // Rows are stride bytes apart, for example 8 * 4 + 12 = 44 with padding 12. The 0xEE fill
        // survives only in the padding, so a copier that stepped rows by width * 4 would read it
        // into pixels.
        const std::ptrdiff_t stride = width * 4 + padding;
        bytes.assign(static_cast<std::size_t>(stride * height), 0xEE);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                BYTE* p = bytes.data() + stride * y + x * 4;
                // Values stay within a byte for the 8 x 6 surface: red reaches 70 at x = 7 and
                // green 100 at y = 5.
                const BYTE red = static_cast<BYTE>(x * 10);
                const BYTE blue = 200;
                // redFirst puts red in byte 0 and blue in byte 2, otherwise the reverse. Byte 3
                // holds 0x7F, which Expected ignores, so the fourth byte must not reach the
                // colour.
                p[0] = redFirst ? red : blue;
                p[1] = static_cast<BYTE>(y * 20);
                p[2] = redFirst ? blue : red;
                p[3] = 0x7F;
            }
        }
        view = ScreenFrameView{bytes.data(), width, height, stride, redFirst};
    }
    // For example, Expected(3, 2) is RGB(30, 40, 200).
    static COLORREF Expected(int x, int y) { return RGB(x * 10, y * 20, 200); }
};

struct CopyCase {
    const char* name;
    PixelFormat surfaceFormat;
    bool redFirst;
    int padding;
    RECT area;         // in the surface (8 x 6)
    int frameWidth;    // the frame may be smaller than the surface
    int frameHeight;
};

class ScreenFrameCopy : public ::testing::TestWithParam<CopyCase> {};

// Inside the half-open area, a pixel on the frame takes the frame's colour and one past the
// frame's width or height turns black; outside the area the marker stays. With
// FrameSmallerThanScreen (frame 5 x 4, area {1, 1, 8, 6}), (2, 2) becomes RGB(20, 40, 200), (6, 2)
// becomes black and (0, 0) keeps the marker.
TEST_P(ScreenFrameCopy, CopiesTheAreaTurnsWhatIsOffTheFrameBlackAndLeavesTheRest)
{
    const CopyCase c = GetParam();
    const TestFrame frame(c.frameWidth, c.frameHeight, c.redFirst, c.padding);
    auto surface = Surface::Create(8, 6, c.surfaceFormat, RowOrder::TopDown, 4);
    ASSERT_TRUE(surface);
    surface->FillRect(surface->Bounds(), kMarker);
    CopyScreenFrame(frame.view, *surface, c.area);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inArea = x >= c.area.left && x < c.area.right && y >= c.area.top && y < c.area.bottom;
            const bool onFrame = x < c.frameWidth && y < c.frameHeight;
            const COLORREF expected = !inArea ? kMarker : onFrame ? TestFrame::Expected(x, y) : RGB(0, 0, 0);
            ASSERT_EQ(expected, surface->GetPixel(x, y)) << "at " << x << "," << y;
        }
    }
}

// AreaPastTheSurface reaches to (20, 20) on an 8 x 6 surface, so only pixels from x 4 and y 3
// change. OtherSurfaceLayout copies a 6 x 6 red-first frame into a 24-bit surface, leaving columns
// 6 and 7 black.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFrameCopy,
    ::testing::Values(CopyCase{"WholeBgrx", PixelFormat::Bgrx32, false, 0, {0, 0, 8, 6}, 8, 6},
                      CopyCase{"PartOfPaddedRows", PixelFormat::Bgrx32, false, 12, {2, 1, 7, 5}, 8, 6},
                      CopyCase{"RedFirstSwapped", PixelFormat::Bgrx32, true, 4, {0, 0, 8, 6}, 8, 6},
                      CopyCase{"FrameSmallerThanScreen", PixelFormat::Bgrx32, false, 0, {1, 1, 8, 6}, 5, 4},
                      CopyCase{"AreaPastTheSurface", PixelFormat::Bgrx32, false, 0, {4, 3, 20, 20}, 8, 6},
                      CopyCase{"OtherSurfaceLayout", PixelFormat::Bgr24, true, 0, {0, 0, 8, 6}, 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The session's variables pick the reader: the screen cast on Wayland, the X screen otherwise.
struct SessionCase {
    // An absent optional means the variable is unset, which differs from a variable set to an
    // empty string.
    const char* name;
    std::optional<std::string> waylandDisplay;
    std::optional<std::string> sessionType;
    bool wayland;
};

class WaylandSessionChoice : public ::testing::TestWithParam<SessionCase> {
protected:
    static void Set(const char* name, const std::optional<std::string>& value)
    {
        // setenv's last argument 1 replaces any value already there.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    void SetUp() override
    {
        // Saving an unset variable as nullopt lets TearDown unset it again, so the runner's
        // environment comes back exactly after each case.
        for (const char* name : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            Set(name, value);
    }
    // The names are string literals, so the stored pointers stay valid until TearDown.
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST_P(WaylandSessionChoice, FollowsTheSessionsVariables)
{
    const SessionCase c = GetParam();
    Set("WAYLAND_DISPLAY", c.waylandDisplay);
    Set("XDG_SESSION_TYPE", c.sessionType);
    EXPECT_EQ(c.wayland, zv::user::gtk::IsWaylandSession());
}

// Either variable alone is enough: a WAYLAND_DISPLAY of "wayland-0" or an XDG_SESSION_TYPE of
// "wayland". A WAYLAND_DISPLAY that is set but empty, with a tty session, is not a Wayland
// session.
INSTANTIATE_TEST_SUITE_P(Cases, WaylandSessionChoice,
                         ::testing::Values(SessionCase{"Neither", std::nullopt, std::nullopt, false},
                                           SessionCase{"X11Session", std::nullopt, "x11", false},
                                           SessionCase{"EmptyDisplay", "", "tty", false},
                                           SessionCase{"DisplaySet", "wayland-0", std::nullopt, true},
                                           SessionCase{"SessionTypeOnly", std::nullopt, "wayland", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
