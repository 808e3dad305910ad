// The virtual camera as other programs see it: the camera bridge publishes it on a private PipeWire,
// the main program's channel feeds it (the feeder program), and consumers take it the way other
// programs do: GStreamer's pipewiresrc, and V4L2 programs through pw-v4l2.
#include "camera_test_picture.h"

#include "capture/OutputFormats.h"
#include "capture/StretchNearest.h"
#include "capture/tests/e2e/child_process.h"
#include "platform/ks/camera_bridge/camera_bridge.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/ks/devhost/host_launcher.h"
#include "platform/testing/private_pipewire.h"
#include "platform/testing/v4l2_standin.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using zv::capture::testing::ChildProcess;
using zv::testing::BackgroundConsumer;
using zv::testing::BackgroundProcess;
using zv::testing::ConsumeOptions;
using zv::testing::PrivatePipeWire;

constexpr FrameSize kWritten{640, 480};
const std::string kNoneInUse = "flags 0 0 0 0 0 0 0 0 0 0";

struct PictureFormat {
    const char* name;  // GStreamer's
    double bytesPerPixel;
};
constexpr PictureFormat kYuy2{"YUY2", 2}, kNv12{"NV12", 1.5}, kI420{"I420", 1.5}, kBgra{"BGRA", 4}, kBgr{"BGR", 3};

std::size_t FrameBytesOf(const PictureFormat& format, const FrameSize& size)
{
    return static_cast<std::size_t>(format.bytesPerPixel * size.width * size.height);
}

std::string CapsOf(const PictureFormat& format, const FrameSize& size)
{
    return std::string("video/x-raw,format=") + format.name + ",width=" + std::to_string(size.width) +
           ",height=" + std::to_string(size.height);
}

// What a consumer of that format and size should get while the test picture is written: the frame
// road's picture at that size, converted here on our own (BT.601, limited range, chroma of the
// mean of the pixels it covers), rows top-down.
std::vector<double> ExpectedFrame(const PictureFormat& format, const FrameSize& size)
{
    const std::vector<std::uint8_t> written = zv::camerabridge::testing::CameraTestPicture(kWritten);
    std::vector<std::uint8_t> scaled(FrameBytes(size));
    StretchNearest(written.data(), kWritten, scaled.data(), size);
    // The device keeps each written block whole, its header included: the first five bytes of the
    // frame are the format's index and the offset 0.
    for (int index = 0; index < kFormatCount; ++index)
        if (g_FormatSizes[index].width == size.width && g_FormatSizes[index].height == size.height)
            std::copy_n(std::array<std::uint8_t, 5>{std::uint8_t(index), 0, 0, 0, 0}.begin(), 5, scaled.begin());
    const std::size_t stride = FrameStride(size.width);
    const int w = size.width, h = size.height;
    // Channel c (0 B, 1 G, 2 R) of pixel (x, y), y counted from the top.
    const auto at = [&](int x, int y, int c) { return double(scaled[std::size_t(h - 1 - y) * stride + std::size_t(x) * 3 + c]); };
    const auto luma = [](double b, double g, double r) { return 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255; };
    const auto cb = [](double b, double g, double r) { return 128 + (-37.797 * r - 74.203 * g + 112 * b) / 255; };
    const auto cr = [](double b, double g, double r) { return 128 + (112 * r - 93.786 * g - 18.214 * b) / 255; };
    // The mean of channel c over the block of cw x ch pixels at (x, y).
    const auto mean = [&](int x, int y, int cw, int ch, int c) {
        double sum = 0;
        for (int j = 0; j < ch; ++j)
            for (int i = 0; i < cw; ++i) sum += at(x + i, y + j, c);
        return sum / (cw * ch);
    };
    std::vector<double> frame;
    const std::string name = format.name;
    if (name == "BGR" || name == "BGRA") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                for (int c = 0; c < 3; ++c) frame.push_back(at(x, y, c));
                if (name == "BGRA") frame.push_back(255);
            }
        return frame;
    }
    if (name == "YUY2") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 2) {
                const double b = mean(x, y, 2, 1, 0), g = mean(x, y, 2, 1, 1), r = mean(x, y, 2, 1, 2);
                frame.push_back(luma(at(x, y, 0), at(x, y, 1), at(x, y, 2)));
                frame.push_back(cb(b, g, r));
                frame.push_back(luma(at(x + 1, y, 0), at(x + 1, y, 1), at(x + 1, y, 2)));
                frame.push_back(cr(b, g, r));
            }
        return frame;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) frame.push_back(luma(at(x, y, 0), at(x, y, 1), at(x, y, 2)));
    std::vector<double> u, v;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const double b = mean(x, y, 2, 2, 0), g = mean(x, y, 2, 2, 1), r = mean(x, y, 2, 2, 2);
            u.push_back(cb(b, g, r));
            v.push_back(cr(b, g, r));
        }
    if (name == "NV12") {
        for (std::size_t i = 0; i < u.size(); ++i) frame.insert(frame.end(), {u[i], v[i]});
    } else {
        frame.insert(frame.end(), u.begin(), u.end());
        frame.insert(frame.end(), v.begin(), v.end());
    }
    return frame;
}

// Empty when the last frame of `bytes` is the expected one within the conversion's rounding, else
// where it is not.
std::string LastFrameMismatch(const std::string& bytes, const PictureFormat& format, const FrameSize& size)
{
    const std::size_t frameBytes = FrameBytesOf(format, size);
    if (bytes.size() < frameBytes || bytes.size() % frameBytes != 0)
        return std::to_string(bytes.size()) + " bytes are no whole frames of " + std::to_string(frameBytes);
    const std::vector<double> expected = ExpectedFrame(format, size);
    const auto* frame = reinterpret_cast<const std::uint8_t*>(bytes.data() + bytes.size() - frameBytes);
    for (std::size_t i = 0; i < frameBytes; ++i)
        if (std::fabs(frame[i] - expected[i]) > 1.0)
            return "byte " + std::to_string(i) + " is " + std::to_string(frame[i]) + ", expected " +
                   std::to_string(expected[i]);
    return {};
}

class CameraBridgeE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hosts of these tests end soon after their last client.
        setenv("ZV_DEVHOST_IDLE_MS", "1000", 1);
        ASSERT_TRUE(m_session.Start()) << m_session.Error() << m_session.LogTail();
        const std::optional<std::string> path = zv::devhost::CreateVirtualCameraRecord(ZV_DRIVER_PATH);
        ASSERT_TRUE(path);
        const auto device = zv::devhost::FindDeviceByPath(*path);
        ASSERT_TRUE(device);
        m_instance = device->instanceId;
        m_node = zv::camerabridge::NodeNameOf(m_instance);
        m_feeder = std::make_unique<ChildProcess>(CAMERA_FEEDER_PATH, std::vector<std::string>{});
        ASSERT_EQ("ready", m_feeder->ReadLine());
        StartBridge();
    }

    void TearDown() override
    {
        m_bridge.Stop();
        if (m_feeder) m_feeder->Send("quit");
        m_feeder.reset();
        zv::devhost::StopHost(m_instance);
    }

    zv::testing::EnvironmentVariables BridgeEnvironment() const
    {
        zv::testing::EnvironmentVariables environment = m_session.ClientEnvironment();
        environment["ZV_ROOT"] = m_root.Path();
        return environment;
    }

    void StartBridge(bool waitForNode = true, const std::string& logName = "bridge")
    {
        ASSERT_TRUE(m_bridge.Start({ZV_CAMERA_BRIDGE_PATH}, BridgeEnvironment(), m_session.LogFolder() + "/" + logName + ".log"));
        if (waitForNode) {
            ASSERT_TRUE(m_session.WaitForNode(m_node, 10s)) << m_bridge.Output() << m_session.LogTail();
        }
    }

    std::string Flags() { return m_feeder->Ask("flags"); }

    // Asks for the flags until they are `wanted` or `limit` has passed; the last answer.
    std::string FlagsOnceThey(const std::string& wanted, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string flags = Flags();
        while (flags != wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(20ms);
            flags = Flags();
        }
        return flags;
    }

    ConsumeOptions Options(const PictureFormat& format, const FrameSize& size, int frames) const
    {
        ConsumeOptions options;
        options.caps = CapsOf(format, size);
        options.frames = frames;
        return options;
    }

    // A consumer that takes a few frames; the last one must be the picture written.
    void ExpectPicture(const PictureFormat& format, const FrameSize& size)
    {
        const zv::testing::ConsumeResult consumed = m_session.Consume(m_node, Options(format, size, 8));
        ASSERT_TRUE(consumed.Success()) << consumed.Describe() << m_bridge.Output();
        EXPECT_EQ("", LastFrameMismatch(consumed.bytes, format, size)) << format.name << " " << size.width << "x" << size.height;
    }

    pid_t HostPid() const
    {
        const auto files = zv::devhost::HostFilesFor(m_instance);
        std::ifstream lock(files ? files->lock : std::string());
        pid_t pid = 0;
        lock >> pid;
        return pid;
    }

    zv::win32::testing::TempZvRoot m_root;
    PrivatePipeWire m_session;
    std::string m_instance;
    std::string m_node;
    std::unique_ptr<ChildProcess> m_feeder;
    BackgroundProcess m_bridge;
};

TEST_F(CameraBridgeE2eTest, TheNodeIsACameraNamedAfterTheDevice)
{
    const auto properties = m_session.NodeProperties(m_node);
    ASSERT_TRUE(properties);
    EXPECT_EQ("Video/Source", properties->at("media.class"));
    EXPECT_EQ("Camera", properties->at("media.role"));
    EXPECT_EQ("Zelvante Capture", properties->at("node.description"));
    EXPECT_EQ("true", properties->at("node.driver"));
}

TEST_F(CameraBridgeE2eTest, ConsumersGetThePictureInEveryFormatTopRowOnTop)
{
    for (const PictureFormat& format : {kYuy2, kNv12, kI420, kBgra, kBgr})
        for (const FrameSize& size : {FrameSize{640, 480}, FrameSize{176, 144}}) ExpectPicture(format, size);
}

TEST_F(CameraBridgeE2eTest, APinIsOpenOnlyWhileAConsumerStreams)
{
    EXPECT_EQ(kNoneInUse, Flags());
    BackgroundConsumer consumer = m_session.StartConsumer(m_node, Options(kYuy2, {320, 240}, 0));
    ASSERT_TRUE(consumer.WaitForBytes(3 * FrameBytesOf(kYuy2, {320, 240}), 10s)) << consumer.Log();
    EXPECT_EQ("flags 0 0 0 0 1 0 0 0 0 0", Flags());

    // The writer pauses: the consumer goes on seeing the last picture the device kept.
    ASSERT_EQ("paused", m_feeder->Ask("pause"));
    const std::uint64_t before = consumer.BytesReceived();
    ASSERT_TRUE(consumer.WaitForBytes(before + 5 * FrameBytesOf(kYuy2, {320, 240}), 10s));
    EXPECT_EQ("", LastFrameMismatch(consumer.Bytes(), kYuy2, {320, 240}));
    ASSERT_EQ("resumed", m_feeder->Ask("resume"));

    // Closing the pin clears the flags; nobody pulls a size afterwards. Well before WirePlumber
    // would suspend the idle node (5 s).
    consumer.Stop();
    EXPECT_EQ(kNoneInUse, FlagsOnceThey(kNoneInUse, 2s)) << m_bridge.Output();
}

TEST_F(CameraBridgeE2eTest, TwoConsumersAtOnceBothGetFramesInTheNodesFormat)
{
    const FrameSize size{320, 240};
    BackgroundConsumer first = m_session.StartConsumer(m_node, Options(kI420, size, 0));
    ASSERT_TRUE(first.WaitForBytes(3 * FrameBytesOf(kI420, size), 10s)) << first.Log();
    // The second takes whatever the node sends.
    ConsumeOptions any;
    any.caps = "video/x-raw";
    any.frames = 0;
    BackgroundConsumer second = m_session.StartConsumer(m_node, any);
    ASSERT_TRUE(second.WaitForBytes(5 * FrameBytesOf(kI420, size), 10s)) << second.Log();
    const std::uint64_t firstSoFar = first.BytesReceived();
    ASSERT_TRUE(first.WaitForBytes(firstSoFar + 5 * FrameBytesOf(kI420, size), 10s));
    EXPECT_EQ("", LastFrameMismatch(second.Bytes(), kI420, size));
    EXPECT_EQ("", LastFrameMismatch(first.Bytes(), kI420, size));
}

// The pin starts without the device's clock, for a quick first picture, and must end up on it:
// a consumer gets the camera's 30 frames a second, not a frame at each tick of the driver's timer.
TEST_F(CameraBridgeE2eTest, AStreamingConsumerGetsTheCamerasFrameRate)
{
    const FrameSize size{320, 240};
    const std::size_t frame = FrameBytesOf(kYuy2, size);
    BackgroundConsumer consumer = m_session.StartConsumer(m_node, Options(kYuy2, size, 0));
    ASSERT_TRUE(consumer.WaitForBytes(3 * frame, 10s)) << consumer.Log();
    const std::uint64_t before = consumer.BytesReceived();
    std::this_thread::sleep_for(2s);
    const std::uint64_t frames = (consumer.BytesReceived() - before) / frame;
    // 60 in two seconds; a loaded machine may drop some, never add any.
    EXPECT_LE(frames, 72u) << m_bridge.Output();
    EXPECT_GE(frames, 15u) << m_bridge.Output();
}

TEST_F(CameraBridgeE2eTest, AfterAPipeWireRestartTheNodeIsBackForANewConsumer)
{
    ASSERT_TRUE(m_session.StopPipeWire(SIGKILL));
    ASSERT_TRUE(m_session.StartPipeWire()) << m_session.Error();
    ASSERT_TRUE(m_session.WaitForNode(m_node, 5s)) << m_bridge.Output();
    ExpectPicture(kYuy2, {640, 480});
}

// The device's host goes away while a consumer streams: killed, or ended so that the next client
// starts an updated driver. The consumer keeps its stream; the picture comes back on the new host.
TEST_F(CameraBridgeE2eTest, TheConsumerKeepsItsStreamWhenTheHostGoesAway)
{
    const FrameSize size{320, 240};
    const std::size_t frame = FrameBytesOf(kYuy2, size);
    BackgroundConsumer consumer = m_session.StartConsumer(m_node, Options(kYuy2, size, 0));
    ASSERT_TRUE(consumer.WaitForBytes(3 * frame, 10s)) << consumer.Log();
    for (const std::string way : {"killed", "updated"}) {
        const pid_t host = HostPid();
        ASSERT_GT(host, 0);
        if (way == "killed") {
            ASSERT_EQ(0, kill(host, SIGKILL));
        } else {
            const auto device = zv::devhost::FindDeviceByPath(zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory)[0].devicePath);
            ASSERT_TRUE(device);
            // As an update puts a new driver file in place: a whole copy renamed over the old one.
            std::filesystem::copy_file(ZV_DRIVER_PATH, device->driverFile + ".new");
            std::filesystem::rename(device->driverFile + ".new", device->driverFile);
            ASSERT_TRUE(zv::devhost::StopHost(m_instance));
        }
        const std::uint64_t before = consumer.BytesReceived();
        ASSERT_TRUE(consumer.WaitForBytes(before + 10 * frame, 10s)) << way << "\n" << m_bridge.Output();
        EXPECT_TRUE(consumer.Running()) << way;
        EXPECT_NE(host, HostPid()) << way;
        EXPECT_EQ("", LastFrameMismatch(consumer.Bytes(), kYuy2, size)) << way;
    }
}

TEST_F(CameraBridgeE2eTest, ConsumersComingAndGoingGetFramesAlsoAfterTheNodeWasSuspended)
{
    ExpectPicture(kYuy2, {320, 240});
    ExpectPicture(kNv12, {320, 240});
    // WirePlumber suspends a node idle for a few seconds; the next consumer wakes it.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    std::optional<std::map<std::string, std::string>> properties;
    do {
        std::this_thread::sleep_for(200ms);
        properties = m_session.NodeProperties(m_node);
    } while (properties && properties->at("info.state") != "suspended" && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(properties);
    ASSERT_EQ("suspended", properties->at("info.state"));
    ExpectPicture(kBgra, {320, 240});
}

TEST_F(CameraBridgeE2eTest, AV4l2ProgramReadsTheCameraThroughPwV4l2)
{
    zv::testing::V4l2StandIn v4l2(m_session);
    if (!v4l2.Unavailable().empty()) GTEST_SKIP() << v4l2.Unavailable();
    const auto listed = v4l2.Run({"pw-v4l2", "v4l2-ctl", "--list-devices"}, 15s);
    ASSERT_TRUE(listed.Success()) << listed.Describe();
    EXPECT_NE(std::string::npos, listed.output.find("Zelvante Capture")) << listed.output;
    const auto formats = v4l2.Run({"pw-v4l2", "v4l2-ctl", "-d", "/dev/video0", "--list-formats-ext"}, 15s);
    ASSERT_TRUE(formats.Success()) << formats.Describe();
    for (const char* text : {"YUYV", "NV12", "640x480", "176x144"})
        EXPECT_NE(std::string::npos, formats.output.find(text)) << text << "\n" << formats.output;

    const std::string frames = m_session.Folder() + "/frames/v4l2.yuyv";
    const auto streamed = v4l2.Run({"pw-v4l2", "v4l2-ctl", "-d", "/dev/video0",
                                    "--set-fmt-video=width=320,height=240,pixelformat=YUYV", "--stream-mmap",
                                    "--stream-count=8", "--stream-to=" + frames},
                                   30s);
    ASSERT_TRUE(streamed.Success()) << streamed.Describe();
    std::ifstream file(frames, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(8 * FrameBytesOf(kYuy2, {320, 240}), bytes.size());
    EXPECT_EQ("", LastFrameMismatch(bytes, kYuy2, {320, 240}));
    // The node serves the next consumer as before.
    ExpectPicture(kYuy2, {640, 480});
}

TEST_F(CameraBridgeE2eTest, ASecondBridgeOfTheFolderEndsAtOnceQuietly)
{
    const zv::testing::RunResult second = zv::testing::RunProcess({ZV_CAMERA_BRIDGE_PATH}, BridgeEnvironment(), 10s);
    EXPECT_TRUE(second.Success()) << second.Describe();
    EXPECT_EQ("", second.errors);
    EXPECT_TRUE(m_bridge.Running());
}

// The bridge ends with what it serves: its device, or its whole machine folder.
TEST_F(CameraBridgeE2eTest, TheBridgeEndsWhenItsDeviceOrFolderIsGone)
{
    for (const std::string gone : {"device", "folder"}) {
        if (gone == "device") {
            ASSERT_TRUE(zv::devhost::RemoveDeviceRecord(m_instance));
        } else {
            const auto path = zv::devhost::CreateVirtualCameraRecord(ZV_DRIVER_PATH);
            ASSERT_TRUE(path);
            m_instance = zv::devhost::FindDeviceByPath(*path)->instanceId;
            m_node = zv::camerabridge::NodeNameOf(m_instance);
            StartBridge();
            // Nothing else may make the folder again: the writer and the host end first.
            m_feeder.reset();
            zv::devhost::StopHost(m_instance);
            std::filesystem::remove_all(m_root.Path());
        }
        ASSERT_TRUE(m_bridge.WaitForExit(5s)) << gone;
        EXPECT_TRUE(m_bridge.Status().Success()) << gone << ": " << m_bridge.Status().Describe();
        EXPECT_TRUE(m_session.WaitForNodeGone(m_node, 5s)) << gone;
    }
    EXPECT_FALSE(std::filesystem::exists(m_root.Path())) << "the bridge made the folder again";
}

TEST_F(CameraBridgeE2eTest, WithoutPipeWireTheBridgeWaitsQuietlyAndPublishesOnceItComes)
{
    m_bridge.Stop();
    ASSERT_TRUE(m_session.StopPipeWire());
    StartBridge(false, "waiting-bridge");
    // Two seconds of waiting: a line that says so, and nothing like a busy loop.
    std::this_thread::sleep_for(2s);
    const std::string log = m_bridge.Output();
    EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << log;
    EXPECT_NE(std::string::npos, log.find("PipeWire cannot be reached")) << log;
    std::ifstream stat("/proc/" + std::to_string(m_bridge.Pid()) + "/stat");
    std::string field;
    for (int i = 0; i < 13 && stat >> field; ++i) {
    }
    long userTicks = 0, systemTicks = 0;
    stat >> userTicks >> systemTicks;
    EXPECT_LT(userTicks + systemTicks, 20) << "clock ticks of CPU in 2 s";

    ASSERT_TRUE(m_session.StartPipeWire()) << m_session.Error();
    ASSERT_TRUE(m_session.WaitForNode(m_node, 5s)) << m_bridge.Output();
    ExpectPicture(kBgr, {320, 240});
}

}  // namespace
