/*
 * Runs a private PipeWire session for one test. Start makes a fresh temporary folder with its XDG
 * subfolders, writes WirePlumber configuration that turns the hardware monitors off and loads a
 * readiness script, then starts the bus, PipeWire and WirePlumber in that order, polling each
 * until it answers. Every child gets ClientEnvironment(), which points it at the folder's sockets,
 * and each readiness time and failure is appended to logs/session.log. StopPipeWire and
 * StartPipeWire cycle the two media daemons over the same folder and bus, and the client helpers
 * name their files through one shared counter.
 */
#include "platform/testing/private_pipewire.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace zv::testing {

namespace {

using Clock = std::chrono::steady_clock;
// The polling cadence of every wait loop below: kReadyTimeout bounds a whole startup wait,
// kProbeTimeout bounds each single pw-cli call inside it, and kExitTimeout bounds each wait for a
// signalled daemon to exit.
constexpr auto kPollInterval = std::chrono::milliseconds(10);
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kExitTimeout = std::chrono::seconds(5);
constexpr auto kProbeTimeout = std::chrono::seconds(3);
// The metadata name that kReadyScript registers; StartWirePlumber waits until pw-cli lists it.
constexpr const char* kReadyMetadata = "zv-session-ready";

// Hardware of the machine would otherwise join the private session (and WirePlumber would take
// the sound cards of the user's own session).
constexpr const char* kNoHardwareMain =
    "-- A private session for tests: no hardware of the machine joins it.\n"
    "alsa_monitor.enabled = false\n"
    "v4l2_monitor.enabled = false\n"
    "libcamera_monitor.enabled = false\n";
// Loaded from bluetooth.lua.d. Besides turning the Bluetooth monitor off, it pulls in the
// readiness script that is written to scripts/.
constexpr const char* kNoHardwareBluetooth =
    "bluez_monitor.enabled = false\n"
    "-- bluetooth.lua is the last configuration WirePlumber loads (the components of one file load\n"
    "-- in no fixed order), so this script runs after every policy script.\n"
    "load_script(\"zv-session-ready.lua\")\n";
// The activation callback is empty because the metadata object existing is the whole signal.
constexpr const char* kReadyScript =
    "-- Published once the scripts before it have run: the tests' sign that the policy is loaded.\n"
    "zv_session_ready = ImplMetadata(\"zv-session-ready\")\n"
    "zv_session_ready:activate(Features.ALL, function (m, e) end)\n";

std::chrono::milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// True only if the stream stayed good through opening and writing; an existing file is truncated
// first.
bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Opens and closes the file on every call, so each line is flushed when the call returns; failures
// to open or write are not reported.
void AppendLine(const std::string& path, const std::string& line)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << line << '\n';
}

std::string LastLines(const std::string& text, std::size_t lines)
{
    std::size_t start = text.size();
    std::size_t seen = 0;
    // A final newline does not start another line.
    if (start > 0 && text[start - 1] == '\n') --start;
    while (start > 0) {
        if (text[start - 1] == '\n' && ++seen == lines) break;
        --start;
    }
    return text.substr(start);
}

// Undoes backslash escapes in the script's values: backslash-n becomes a newline, and a backslash
// before any other character yields that character, so a doubled backslash gives one. A lone
// trailing backslash is kept as it is.
std::string Unescape(const std::string& text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i;
            plain += text[i] == 'n' ? '\n' : text[i];
        } else {
            plain += text[i];
        }
    }
    return plain;
}

}  // namespace

// The media daemons go before the bus they use. The folder is removed last, with an error_code so
// that a failed removal neither throws nor stops destruction.
PrivatePipeWire::~PrivatePipeWire()
{
    m_wirePlumber.Stop();
    m_pipeWire.Stop();
    m_bus.Stop();
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

// Records the message and, once a folder exists, adds it to logs/session.log so LogTail shows it
// next to the daemons' logs. It always returns false so callers can write return Fail(...).
bool PrivatePipeWire::Fail(const std::string& error)
{
    m_error = error;
    if (!m_folder.empty()) AppendLine(LogFolder() + "/session.log", "error: " + error);
    return false;
}

bool PrivatePipeWire::Start()
{
    // Start runs once per object; a set m_folder marks an object that has already started.
    if (!m_folder.empty()) return Fail("already started");
    const char* temporary = std::getenv("TMPDIR");
    // TMPDIR is used when it is set and non-empty. mkdtemp replaces the six X's in place with a
    // unique name and creates the folder with mode 0700.
    std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/zv-pw-XXXXXX";
    if (!::mkdtemp(pattern.data())) return Fail("cannot make a folder like " + pattern + ": " + std::strerror(errno));
    m_folder = pattern;
    // The longest socket path PipeWire makes must fit a Unix socket address.
    if ((RuntimeFolder() + "/pipewire-0.lock").size() >= sizeof(sockaddr_un{}.sun_path)) {
        return Fail("the folder's path is too long for a socket: " + m_folder);
    }
    // Each of these becomes an XDG folder in Environment() or a place for logs, frames and v4l2.
    // mkdir fails on an existing folder, which a fresh mkdtemp folder never has.
    for (const char* sub : {"run", "config", "state", "cache", "data", "logs", "frames", "v4l2"}) {
        if (::mkdir((m_folder + "/" + sub).c_str(), 0700) != 0) {
            return Fail("cannot make " + m_folder + "/" + sub + ": " + std::strerror(errno));
        }
    }
    // Written before WirePlumber starts, because WirePlumber reads it through XDG_CONFIG_HOME.
    if (!WriteWirePlumberConfig()) return Fail("cannot write WirePlumber's configuration under " + m_folder);
    // The bus comes first so Environment() can hand its address to PipeWire and WirePlumber, and
    // PipeWire comes before WirePlumber, which connects to it. Short-circuiting stops at the first
    // daemon that does not come up and leaves the earlier ones to the destructor.
    return StartBus() && StartPipeWireDaemon() && StartWirePlumber();
}

bool PrivatePipeWire::WriteWirePlumberConfig()
{
    const std::string base = m_folder + "/config/wireplumber";
    std::error_code error;
    for (const char* sub : {"main.lua.d", "bluetooth.lua.d", "scripts"}) {
        // create_directories also makes config/wireplumber itself; an error stops before any file
        // is written.
        std::filesystem::create_directories(base + "/" + sub, error);
        if (error) return false;
    }
    return WriteFile(base + "/main.lua.d/60-zv-private-session.lua", kNoHardwareMain) &&
           WriteFile(base + "/bluetooth.lua.d/60-zv-private-session.lua", kNoHardwareBluetooth) &&
           WriteFile(base + "/scripts/zv-session-ready.lua", kReadyScript);
}

bool PrivatePipeWire::StartBus()
{
    const auto start = Clock::now();
    if (!m_bus.Start({"--session", "--address=unix:path=" + RuntimeFolder() + "/bus"}, ClientEnvironment(),
                     LogFolder() + "/dbus.log"))
        return Fail(m_bus.Error());
    m_times.bus = Since(start);
    AppendLine(LogFolder() + "/session.log", "bus ready after " + std::to_string(m_times.bus.count()) +
                                                 " ms, pid " + std::to_string(m_bus.Pid()));
    return true;
}

bool PrivatePipeWire::StartPipeWireDaemon()
{
    const auto start = Clock::now();
    if (!m_pipeWire.Start({"pipewire"}, ClientEnvironment(), LogFolder() + "/pipewire.log")) {
        return Fail("cannot start pipewire: " + m_pipeWire.Output());
    }
    // The deadline counts from before the spawn, so the spawn time is part of the ten seconds.
    const auto deadline = start + kReadyTimeout;
    for (;;) {
        // Each probe can itself take up to kProbeTimeout, so a failing wait may end up to one
        // probe past the deadline.
        if (Run({"pw-cli", "info", "0"}, kProbeTimeout).Success()) break;
        // Checked after a failed probe, so a daemon that died fails at once instead of waiting out
        // the deadline; Status() describes how it exited.
        if (!m_pipeWire.Running()) return Fail("pipewire exited: " + m_pipeWire.Status().Describe());
        if (Clock::now() >= deadline) return Fail("pipewire did not answer `pw-cli info 0` in time");
        std::this_thread::sleep_for(kPollInterval);
    }
    m_times.pipeWire = Since(start);
    AppendLine(LogFolder() + "/session.log", "pipewire ready after " + std::to_string(m_times.pipeWire.count()) +
                                                 " ms, pid " + std::to_string(m_pipeWire.Pid()));
    return true;
}

bool PrivatePipeWire::StartWirePlumber()
{
    const auto start = Clock::now();
    if (!m_wirePlumber.Start({"wireplumber"}, ClientEnvironment(), LogFolder() + "/wireplumber.log")) {
        return Fail("cannot start wireplumber: " + m_wirePlumber.Output());
    }
    // Matches the line that pw-cli ls prints for the metadata object the readiness script
    // publishes.
    const std::string marker = std::string("metadata.name = \"") + kReadyMetadata + "\"";
    const auto deadline = start + kReadyTimeout;
    for (;;) {
        const RunResult list = Run({"pw-cli", "ls", "Metadata"}, kProbeTimeout);
        // A failed listing and a listing without the marker are treated alike: polling goes on.
        if (list.Success() && list.output.find(marker) != std::string::npos) break;
        if (!m_wirePlumber.Running()) return Fail("wireplumber exited: " + m_wirePlumber.Status().Describe());
        if (Clock::now() >= deadline) return Fail("wireplumber did not load its policy in time");
        std::this_thread::sleep_for(kPollInterval);
    }
    // Overwrites the time of any earlier start, so after StartPipeWire Times() describes the
    // restart.
    m_times.wirePlumber = Since(start);
    AppendLine(LogFolder() + "/session.log", "wireplumber ready after " +
                                                 std::to_string(m_times.wirePlumber.count()) + " ms, pid " +
                                                 std::to_string(m_wirePlumber.Pid()));
    return true;
}

bool PrivatePipeWire::StopPipeWire(int signal)
{
    if (m_folder.empty()) return Fail("not started");
    // Kill only sends the signal. WaitForExit then gives PipeWire kExitTimeout to go, and Stop is
    // the fallback if it ignored the signal.
    m_pipeWire.Kill(signal);
    if (!m_pipeWire.WaitForExit(kExitTimeout)) {
        m_pipeWire.Stop();
        AppendLine(LogFolder() + "/session.log", "pipewire did not exit on signal " + std::to_string(signal));
    }
    // WirePlumber is not signalled: it gets its own kExitTimeout to leave after losing PipeWire,
    // and is stopped only if it stays.
    const bool leftWithPipeWire = m_wirePlumber.WaitForExit(kExitTimeout);
    if (!leftWithPipeWire) m_wirePlumber.Stop();
    AppendLine(LogFolder() + "/session.log",
               "pipewire stopped (" + m_pipeWire.Status().Describe() + "); wireplumber " +
                   (leftWithPipeWire ? "left with it (" : "had to be stopped (") +
                   m_wirePlumber.Status().Describe() + ")");
    // True only when neither daemon still runs, whichever path ended each.
    return !m_pipeWire.Running() && !m_wirePlumber.Running();
}

bool PrivatePipeWire::StartPipeWire()
{
    if (m_folder.empty()) return Fail("not started");
    // Restarting over live daemons is refused; the new processes reuse the same folder, bus and
    // sockets.
    if (m_pipeWire.Running() || m_wirePlumber.Running()) return Fail("pipewire still runs");
    return StartPipeWireDaemon() && StartWirePlumber();
}

EnvironmentVariables PrivatePipeWire::Environment() const
{
    // These paths follow the layout that Start makes. PIPEWIRE_REMOTE is a bare socket name that
    // clients resolve inside XDG_RUNTIME_DIR.
    EnvironmentVariables variables{
        {"XDG_RUNTIME_DIR", RuntimeFolder()},
        {"XDG_CONFIG_HOME", m_folder + "/config"},
        {"XDG_STATE_HOME", m_folder + "/state"},
        {"XDG_CACHE_HOME", m_folder + "/cache"},
        {"XDG_DATA_HOME", m_folder + "/data"},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_folder + "/no-system-bus"},
        {"PIPEWIRE_REMOTE", "pipewire-0"},
    };
    // Added only once the bus reports an address.
    if (!m_bus.Address().empty()) variables.emplace("DBUS_SESSION_BUS_ADDRESS", m_bus.Address());
    return variables;
}

EnvironmentVariables PrivatePipeWire::ClientEnvironment() const
{
    return CleanEnvironment(Environment());
}

std::string PrivatePipeWire::LogTail(std::size_t lines) const
{
    std::vector<std::filesystem::path> logs;
    std::error_code error;
    // With an error_code the iterator yields nothing when logs/ cannot be read, and LogTail then
    // returns an empty string.
    for (const auto& entry : std::filesystem::directory_iterator(LogFolder(), error)) logs.push_back(entry.path());
    // Sorted by path, so the logs appear in file-name order whatever order the directory lists
    // them in.
    std::sort(logs.begin(), logs.end());
    std::string text;
    for (const auto& log : logs) {
        text += "==== " + log.filename().string() + " ====\n" + LastLines(ReadFile(log.string()), lines);
        // Keeps the next header on its own line when a log's tail does not end with a newline.
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    return text;
}

RunResult PrivatePipeWire::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) const
{
    return RunProcess(argv, ClientEnvironment(), timeout);
}

BackgroundProcess PrivatePipeWire::StartClient(const std::vector<std::string>& argv, const std::string& logName) const
{
    BackgroundProcess client;
    client.Start(argv, ClientEnvironment(), LogFolder() + "/" + logName + ".log");
    return client;
}

std::optional<std::map<std::string, std::string>> PrivatePipeWire::NodeProperties(const std::string& nodeName,
                                                                                  std::string* error) const
{
    // The script's path comes from the ZV_NODE_PROPERTIES_SCRIPT build definition; its standard
    // output is the key=value lines parsed below.
    const RunResult dump = Run({"/usr/bin/python3", ZV_NODE_PROPERTIES_SCRIPT, nodeName}, std::chrono::seconds(15));
    if (!dump.Success()) {
        // An exit code of 3 without a timeout is how the script says no node has that name, so
        // `error` is left empty. A failed run instead puts its description in `error`.
        // WaitForNodeGone relies on this difference.
        if (error) *error = dump.status.code == 3 && !dump.status.timedOut ? "" : dump.Describe();
        return std::nullopt;
    }
    std::map<std::string, std::string> properties;
    std::istringstream lines(dump.output);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first '=', so a value may itself hold '='. Lines without one are skipped,
        // and a repeated key keeps its last value.
        const auto equals = line.find('=');
        if (equals != std::string::npos) properties[line.substr(0, equals)] = Unescape(line.substr(equals + 1));
    }
    // Cleared so that an error string left over from an earlier failed call does not read as a
    // failure.
    if (error) error->clear();
    return properties;
}

bool PrivatePipeWire::WaitForNode(const std::string& nodeName, std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    // Any failure, including a failed pw-dump, counts as not there yet; one check is made even
    // when timeout is zero.
    while (!NodeProperties(nodeName)) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool PrivatePipeWire::WaitForNodeGone(const std::string& nodeName, std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        std::string error;
        // A failed pw-dump is no proof that the node is gone.
        if (!NodeProperties(nodeName, &error) && error.empty()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

std::string PrivatePipeWire::NextFileName(const std::string& stem) const
{
    // m_counter is mutable so const helpers can take numbers. It is shared by cameras, Consume and
    // StartConsumer, so names run camera-x-1, consume-2, consumer-3 rather than restarting for
    // each kind.
    return stem + "-" + std::to_string(++m_counter);
}

BackgroundProcess PrivatePipeWire::StartTestCamera(const TestCameraOptions& options) const
{
    return StartClient(TestCameraCommand(options), NextFileName("camera-" + options.nodeName));
}

ConsumeResult PrivatePipeWire::Consume(const std::string& nodeName, const ConsumeOptions& options) const
{
    // The output gets a fresh number in frames/, so repeated Consume calls never share a file.
    const std::string output = m_folder + "/frames/" + NextFileName("consume") + ".raw";
    ConsumeResult result;
    result.run = Run(ConsumerCommand(nodeName, options, output), options.timeout);
    // Read after the run whatever its outcome, so a failed or timed-out consumer still reports the
    // bytes it wrote; a missing file gives empty bytes. The file is then unlinked so frames/ does
    // not fill up.
    result.bytes = ReadFile(output);
    ::unlink(output.c_str());
    return result;
}

BackgroundConsumer PrivatePipeWire::StartConsumer(const std::string& nodeName, const ConsumeOptions& options) const
{
    const std::string name = NextFileName("consumer");
    BackgroundConsumer consumer;
    // Unlike Consume, the consumer keeps its output file. Both of its files share one number, for
    // example frames/consumer-4.raw and logs/consumer-4.log.
    consumer.Start(nodeName, options, ClientEnvironment(), m_folder + "/frames/" + name + ".raw",
                   LogFolder() + "/" + name + ".log");
    return consumer;
}

}  // namespace zv::testing
