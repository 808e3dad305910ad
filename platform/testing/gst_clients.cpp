/*
 * Builds gst-launch-1.0 command lines for a test camera and for frame consumers, and runs a
 * consumer in the background with its frames written to a file. TestCameraCommand and
 * ConsumerCommand only assemble argument vectors. BackgroundConsumer owns a BackgroundProcess and
 * the output path, and every path that replaces or ends the process (Start, move assignment,
 * destructor) stops it first and then unlinks the file. Progress is read from the file's size,
 * which WaitForBytes polls until it reaches a count, the process ends or the time runs out.
 */
#include "platform/testing/gst_clients.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace zv::testing {

namespace {

// Time between file-size checks in WaitForBytes.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

}  // namespace

std::vector<std::string> TestCameraCommand(const TestCameraOptions& options)
{
    // With the defaults this is "video/x-raw,format=YUY2,width=320,height=240,framerate=30/1": the
    // rate is whole frames per second, written as a fraction over 1.
    const std::string caps = "video/x-raw,format=" + options.format + ",width=" + std::to_string(options.width) +
                             ",height=" + std::to_string(options.height) +
                             ",framerate=" + std::to_string(options.framerate) + "/1";
    // gst-launch joins its arguments and parses them again: the structure is quoted as one value,
    // the description quoted inside it.
    const std::string properties = "stream-properties=\"p,media.class=Video/Source,media.role=Camera,node.name=" +
                                   options.nodeName + ",node.description=\\\"" + options.description +
                                   "\\\",node.pause-on-idle=false\"";
    // pipewiresink in provide mode publishes the node itself, and is-live makes videotestsrc pace
    // its frames by the clock.
    return {"gst-launch-1.0", "-q", "videotestsrc", "is-live=true", "!", caps, "!", "pipewiresink", "mode=provide",
            properties};
}

std::vector<std::string> ConsumerCommand(const std::string& nodeName, const ConsumeOptions& options,
                                         const std::string& outputFile)
{
    std::vector<std::string> command{"gst-launch-1.0", "-q", "pipewiresrc", "target-object=" + nodeName};
    // A count of 0 (or below) adds no num-buffers, so the pipeline runs until it is stopped.
    if (options.frames > 0) command.push_back("num-buffers=" + std::to_string(options.frames));
    // With no sourceCaps, both caps filters are the same `caps`.
    const std::string& sourceCaps = options.sourceCaps.empty() ? options.caps : options.sourceCaps;
    // The location is quoted because gst-launch joins and reparses its arguments, so a path with
    // spaces stays one value.
    for (const std::string& part : {std::string("!"), sourceCaps, std::string("!"), std::string("videoconvert"),
                                    std::string("!"), options.caps, std::string("!"), std::string("filesink"),
                                    "location=\"" + outputFile + "\"", std::string("buffer-mode=unbuffered")}) {
        command.push_back(part);
    }
    return command;
}

BackgroundConsumer::BackgroundConsumer(BackgroundConsumer&& other) noexcept
    : m_process(std::move(other.m_process)), m_outputFile(std::move(other.m_outputFile))
{
    // The moved-from object must not unlink the file that now belongs to this one when it is
    // destroyed.
    other.m_outputFile.clear();
}

BackgroundConsumer& BackgroundConsumer::operator=(BackgroundConsumer&& other) noexcept
{
    if (this != &other) {
        // The old process is stopped and its file removed before taking over, so neither outlives
        // the assignment.
        m_process.Stop();
        RemoveOutput();
        m_process = std::move(other.m_process);
        m_outputFile = std::move(other.m_outputFile);
        other.m_outputFile.clear();
    }
    return *this;
}

BackgroundConsumer::~BackgroundConsumer()
{
    m_process.Stop();
    RemoveOutput();
}

void BackgroundConsumer::RemoveOutput()
{
    if (!m_outputFile.empty()) ::unlink(m_outputFile.c_str());
    m_outputFile.clear();
}

bool BackgroundConsumer::Start(const std::string& nodeName, const ConsumeOptions& options,
                               const EnvironmentVariables& env, const std::string& outputFile,
                               const std::string& logFile)
{
    m_process.Stop();
    RemoveOutput();
    // A file left at this path is unlinked first, so BytesReceived counts only this run's frames.
    m_outputFile = outputFile;
    ::unlink(m_outputFile.c_str());
    return m_process.Start(ConsumerCommand(nodeName, options, outputFile), env, logFile);
}

std::uint64_t BackgroundConsumer::BytesReceived() const
{
    std::error_code error;
    // A file filesink has not created yet gives an error, which is reported as 0 bytes.
    const auto size = std::filesystem::file_size(m_outputFile, error);
    return error ? 0 : size;
}

bool BackgroundConsumer::WaitForBytes(std::uint64_t bytes, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (BytesReceived() >= bytes) return true;
        // Its last frames are in the file by the time it has exited.
        if (!m_process.Running()) return BytesReceived() >= bytes;
        // The deadline is checked only after the running check, so a consumer that has exited
        // still gets its final count compared.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string BackgroundConsumer::Bytes() const
{
    // An absent file gives an empty string.
    std::ifstream file(m_outputFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace zv::testing
