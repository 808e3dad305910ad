// The held picture against the test virtual camera: a client that starts on a size nobody used, or
// whose frames a closing emptied, gets the picture the program holds without a new frame being
// processed; once the source stopped, nothing is written any more.
#include "../frame_road_fixture.h"

#include "capture/HeldPicture.h"
#include "capture/StretchNearest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace zv::capture::testing;
using namespace std::chrono_literals;

// The frame of format `index` the device should keep for `picture` (the header over its start).
std::vector<BYTE> WithHeader(std::vector<BYTE> frame, int index)
{
    FrameWriteHeader{static_cast<BYTE>(index), 0}.WriteTo(frame.data());
    return frame;
}

std::vector<BYTE> ScaledFrame(const std::vector<BYTE>& frame, const FrameSize& from, int index)
{
    std::vector<BYTE> scaled(FrameBytes(g_FormatSizes[index]));
    StretchNearest(frame.data(), from, scaled.data(), g_FormatSizes[index]);
    return WithHeader(std::move(scaled), index);
}

std::vector<BYTE> FittedStill(const CPixImage& still, int index)
{
    CPixImage fitted;
    EXPECT_TRUE(const_cast<CPixImage&>(still).Thumbnail(g_FormatSizes[index].width, g_FormatSizes[index].height, 0, &fitted));
    const BYTE* pixels = PixelsOfSize(fitted, g_FormatSizes[index]);
    return WithHeader(std::vector<BYTE>(pixels, pixels + g_nFormatBytes[index]), index);
}

class HeldPictureTest : public FrameRoadTest {
protected:
    void TearDown() override
    {
        g_HeldPicture.EndWatch();
        g_HeldPicture.Drop();
        FrameRoadTest::TearDown();
    }

    // Whether the device comes to keep `expected` as format `index` within a few seconds.
    static bool Keeps(TestVirtualCameraDevice& device, int index, const std::vector<BYTE>& expected)
    {
        for (const auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
            if (device.StoredFrame(index) == expected) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    static void Pull(TestVirtualCameraDevice& device, const FrameSize& size)
    {
        std::vector<BYTE> buffer(FrameBytes(size));
        device.Pull(size.width, size.height, buffer);
    }
};

TEST_F(HeldPictureTest, ASizeThatComesIntoUseGetsTheHeldPictureWithoutANewOne)
{
    const FrameSize source{320, 240};
    std::vector<BYTE> frame = PatternFrame(source);
    const std::vector<BYTE> original = frame;
    CPixImage still;
    ASSERT_TRUE(still.CreateFromArray(PatternFrame({200, 100}).data(), 200, 100, 24, static_cast<DWORD>(FrameStride(200)), false));
    const struct {
        const char* held;
        int index;
    } cases[] = {{"frame", 0}, {"frame", 6}, {"frame", 7}, {"still", 2}, {"still", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.held) + " as format " + std::to_string(c.index));
        TestVirtualCameraDevice& device = OpenDevice({{320, 240}});
        std::vector<BYTE> expected;
        if (std::string(c.held) == "frame") {
            g_HeldPicture.SendFrame(frame.data(), source);
            EXPECT_EQ(original, frame) << "the caller's frame changed";
            expected = ScaledFrame(original, source, c.index);
        } else {
            CPixImage picture(still, true, false, false);
            g_HeldPicture.SendStill(picture);
            expected = FittedStill(still, c.index);
        }
        g_HeldPicture.StartWatch();
        Pull(device, g_FormatSizes[c.index]);
        EXPECT_TRUE(Keeps(device, c.index, expected));
        // A closing empties every size; the clients asking again at once get the picture anew.
        device.ClientClosed({g_FormatSizes[c.index]});
        EXPECT_TRUE(Keeps(device, c.index, expected));
        g_HeldPicture.EndWatch();
    }
}

TEST_F(HeldPictureTest, TheWatchWritesNothingOnceTheSourceStopped)
{
    TestVirtualCameraDevice& device = OpenDevice({{320, 240}});
    std::vector<BYTE> frame = PatternFrame({320, 240});
    g_HeldPicture.SendFrame(frame.data(), {320, 240});
    g_HeldPicture.Drop();
    g_HeldPicture.StartWatch();
    Pull(device, {160, 120});
    device.ClientClosed({{320, 240}});
    std::this_thread::sleep_for(4 * HeldPicture::kRewriteAfter);
    EXPECT_FALSE(device.StoredFrame(0).has_value());
    EXPECT_FALSE(device.StoredFrame(4).has_value());
}

// The streaming thread sends frames while the watch fills new sizes: every size ends with the
// newest frame, never with an older one the watch held.
TEST_F(HeldPictureTest, TheWatchNeverWritesAnOlderFrameOverANewerOne)
{
    TestVirtualCameraDevice& device = OpenDevice({{320, 240}});
    g_HeldPicture.StartWatch();
    const FrameSize source{320, 240};
    std::vector<BYTE> frame;
    for (int i = 0; i < 60; ++i) {
        frame = PatternFrame(source);
        for (BYTE& byte : frame) byte = static_cast<BYTE>(byte + i);
        const std::vector<BYTE> sent = frame;
        g_HeldPicture.SendFrame(frame.data(), source);
        if (i % 10 == 0) device.ClientClosed({{160, 120}, {640, 480}});
        std::this_thread::sleep_for(1ms);
        if (i == 59) {
            g_HeldPicture.EndWatch();
            EXPECT_EQ(device.StoredFrame(0), ScaledFrame(sent, source, 0));
            EXPECT_EQ(device.StoredFrame(6), ScaledFrame(sent, source, 6));
        }
    }
}

} // namespace
