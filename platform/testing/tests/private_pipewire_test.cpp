#include "platform/testing/private_pipewire.h"

#include "platform/testing/v4l2_standin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace zt = zv::testing;

namespace {

constexpr auto kNodeTimeout = std::chrono::seconds(10);
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// Each frame is 320 × 240 pixels at two bytes per pixel, so 153600 bytes.
constexpr std::size_t kFrameBytes = kWidth * kHeight * 2;  // YUY2

class PrivatePipeWireTest : public ::testing::Test {
protected:
    // A session that fails to start ends the test here, with its error and log tail as the
    // message.
    void SetUp() override { ASSERT_TRUE(m_session.Start()) << m_session.Error() << "\n" << m_session.LogTail(); }

    void TearDown() override
    {
        if (HasFailure()) std::cerr << m_session.LogTail();
    }

    // A stand-in camera, waited for until its node is there.
    void PublishCamera(const std::string& nodeName)
    {
        zt::TestCameraOptions options;
        options.nodeName = nodeName;
        options.description = "Zelvante Test Camera";
        options.width = kWidth;
        options.height = kHeight;
        m_camera = m_session.StartTestCamera(options);
        ASSERT_TRUE(m_session.WaitForNode(nodeName, kNodeTimeout)) << m_camera.Output();
    }

    zt::PrivatePipeWire m_session;
    zt::BackgroundProcess m_camera;  // goes before the session
};

std::string MountTable()
{
    std::ifstream file("/proc/self/mountinfo");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(PrivatePipeWireTest, CameraNodeAppearsWithItsProperties)
{
    // Calling rfind with position 0 tests for a prefix, so this checks that XDG_RUNTIME_DIR lies
    // inside the session's own folder.
    EXPECT_EQ(m_session.Environment().at("XDG_RUNTIME_DIR").rfind(m_session.Folder() + "/", 0), 0u);
    PublishCamera("zv-test-camera");

    std::string error;
    const auto properties = m_session.NodeProperties("zv-test-camera", &error);
    ASSERT_TRUE(properties) << error;
    EXPECT_EQ(properties->at("media.class"), "Video/Source");
    EXPECT_EQ(properties->at("media.role"), "Camera");
    EXPECT_EQ(properties->at("node.description"), "Zelvante Test Camera");
    // A camera that does not exist gives no properties but leaves the error empty, unlike a failed
    // query.
    EXPECT_FALSE(m_session.NodeProperties("zv-no-such-camera", &error));
    EXPECT_EQ(error, "");
}

TEST_F(PrivatePipeWireTest, ConsumeTakesFramesOfTheRequestedSize)
{
    PublishCamera("zv-test-camera");
    const zt::ConsumeResult consumed = m_session.Consume("zv-test-camera");
    ASSERT_TRUE(consumed.Success()) << consumed.Describe();
    // A default Consume is expected to take five frames: 5 × 153600 = 768000 bytes. In the check
    // below, byte offset kWidth (320) falls at pixel 160, the middle of the first row.
    ASSERT_EQ(consumed.bytes.size(), 5 * kFrameBytes);
    // The test pattern's bars: the first row's left and middle differ.
    EXPECT_NE(consumed.bytes.substr(0, 4), consumed.bytes.substr(kWidth, 4));
}

TEST_F(PrivatePipeWireTest, TwoConsumersAtOnceBothGetFrames)
{
    PublishCamera("zv-test-camera");
    zt::ConsumeOptions endless;
    // With frames set to 0 the consumer keeps reading until Stop, so it is still streaming while
    // the second consumer runs.
    endless.frames = 0;
    zt::BackgroundConsumer first = m_session.StartConsumer("zv-test-camera", endless);
    // Waiting for three frames' worth of bytes (460800) proves the first consumer is streaming
    // before the second one starts.
    ASSERT_TRUE(first.WaitForBytes(3 * kFrameBytes, kNodeTimeout)) << first.Log();

    const zt::ConsumeResult second = m_session.Consume("zv-test-camera");
    ASSERT_TRUE(second.Success()) << second.Describe();
    EXPECT_EQ(second.bytes.size(), 5 * kFrameBytes);
    EXPECT_TRUE(first.Running()) << first.Log();
    first.Stop();
}

TEST_F(PrivatePipeWireTest, DaemonsAnswerAgainAfterPipeWireRestarts)
{
    ASSERT_TRUE(m_session.StopPipeWire());
    // While PipeWire is down, pw-cli cannot reach the core object 0, so the call must fail.
    EXPECT_FALSE(m_session.Run({"pw-cli", "info", "0"}).Success());

    ASSERT_TRUE(m_session.StartPipeWire()) << m_session.Error();
    const zt::RunResult info = m_session.Run({"pw-cli", "info", "0"});
    EXPECT_TRUE(info.Success()) << info.Describe();
    // WirePlumber's policy is back too: a new camera is linked to a consumer.
    PublishCamera("zv-camera-after-restart");
    const zt::ConsumeResult consumed = m_session.Consume("zv-camera-after-restart");
    ASSERT_TRUE(consumed.Success()) << consumed.Describe();
    EXPECT_EQ(consumed.bytes.size(), 5 * kFrameBytes);
}

TEST_F(PrivatePipeWireTest, V4l2ProgramListsTheCameraThroughTheStandIn)
{
    zt::V4l2StandIn standIn(m_session);
    if (!standIn.Unavailable().empty()) GTEST_SKIP() << standIn.Unavailable();
    namespace fs = std::filesystem;
    // These paths may already exist on a host with real cameras, so the checks afterwards compare
    // with this earlier state rather than expect absence.
    const bool hadVideo0 = fs::exists("/dev/video0");
    const bool hadClass = fs::exists("/sys/class/video4linux");
    const bool hadChar = fs::exists("/sys/dev/char/81:0");
    PublishCamera("zv-test-camera");

    const zt::RunResult listed = standIn.Run({"pw-v4l2", "v4l2-ctl", "--list-devices"}, std::chrono::seconds(20));
    ASSERT_TRUE(listed.Success()) << listed.Describe();
    EXPECT_NE(listed.output.find("Zelvante Test Camera"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("/dev/video0"), std::string::npos) << listed.output;

    // Nothing of the stand-in outside its namespace.
    EXPECT_EQ(fs::exists("/dev/video0"), hadVideo0);
    EXPECT_EQ(fs::exists("/sys/class/video4linux"), hadClass);
    EXPECT_EQ(fs::exists("/sys/dev/char/81:0"), hadChar);
    // The tmpfs and overlays were mounted only inside the command's namespace, so this process's
    // mount table must not show them.
    EXPECT_EQ(MountTable().find("zv-v4l2-standin"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(m_session.Folder() + "/v4l2"));
}
