// PipeWire clients made of gst-launch-1.0 pipelines: a stand-in camera that publishes a test
// pattern, and consumers that take a camera's frames the way other programs do: pipewiresrc, caps,
// videoconvert (pipewiresrc straight into a sink with no caps was seen to get no frame), caps.
// Node names and descriptions go into a pipeline description, so they must not hold quotes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/test_process.h"

namespace zv::testing {

struct TestCameraOptions {
    std::string nodeName = "zv-test-camera";
    std::string description = "Test Camera";
    std::string format = "YUY2";  // a GStreamer video format name
    int width = 320;
    int height = 240;
    int framerate = 30;
};

// gst-launch-1.0 publishing a live test pattern as a camera node (media.class Video/Source,
// media.role Camera, the given node.name and node.description, node.pause-on-idle false so that
// WirePlumber does not suspend it between consumers). Once a pw-v4l2 client that streamed from it
// has left, GStreamer's pipewiresink serves no later consumer: use a fresh one after such a client.
std::vector<std::string> TestCameraCommand(const TestCameraOptions& options);

struct ConsumeOptions {
    // The frames the consumer keeps, after videoconvert.
    std::string caps = "video/x-raw,format=YUY2,width=320,height=240";
    // What it asks of the node, between pipewiresrc and videoconvert; empty: the same as `caps`.
    std::string sourceCaps;
    // How many frames before it ends; 0: until stopped (background consumers only).
    int frames = 5;
    std::chrono::milliseconds timeout = std::chrono::seconds(15);
};

// gst-launch-1.0 taking frames of the node named `nodeName` into `outputFile`, unbuffered so the
// file's size tells how much has come.
std::vector<std::string> ConsumerCommand(const std::string& nodeName, const ConsumeOptions& options,
                                         const std::string& outputFile);

struct ConsumeResult {
    RunResult run;
    std::string bytes;  // the frames, one after the other
    bool Success() const { return run.Success(); }
    std::string Describe() const { return run.Describe(); }
};

// A consumer running in the background, for tests of several consumers at once or of one that
// leaves. Its frames go to a file; it is stopped when the object dies, and the file removed.
class BackgroundConsumer {
public:
    BackgroundConsumer() = default;
    BackgroundConsumer(BackgroundConsumer&& other) noexcept;
    BackgroundConsumer& operator=(BackgroundConsumer&& other) noexcept;
    BackgroundConsumer(const BackgroundConsumer&) = delete;
    BackgroundConsumer& operator=(const BackgroundConsumer&) = delete;
    ~BackgroundConsumer();

    // False when gst-launch-1.0 could not be started (Log() says why).
    bool Start(const std::string& nodeName, const ConsumeOptions& options, const EnvironmentVariables& env,
               const std::string& outputFile, const std::string& logFile);

    std::uint64_t BytesReceived() const;
    // Waits up to `timeout` until at least `bytes` have come; false if not, or if it ended first.
    bool WaitForBytes(std::uint64_t bytes, std::chrono::milliseconds timeout);
    // The frames so far.
    std::string Bytes() const;
    bool Running() { return m_process.Running(); }
    ExitStatus Stop() { return m_process.Stop(); }
    // gst-launch-1.0's own output.
    std::string Log() const { return m_process.Output(); }
    BackgroundProcess& Process() { return m_process; }

private:
    void RemoveOutput();

    BackgroundProcess m_process;
    std::string m_outputFile;
};

}  // namespace zv::testing
