// The main program as a process on a fresh machine, headless, on the built-in test camera: the
// first start installs the virtual camera and fans the camera out to two client programs at two
// sizes; "/min" keeps the window in the tray and "/play" starts playing; a second start brings the
// first forward and ends; the close request ends the program with its settings saved and black
// pictures left for the clients, and a copy that is ending lets the next start in even while its
// exit page gets no answer. A consumer of the shared buffers reads the stopped picture, and a
// restart flag that an earlier start left in the settings file does not stop a first start. Its
// settings file lies beside it, or in the user's store where its folder cannot be written; a
// machine folder that is full or cannot be written is named in its one message, and it ends. The
// folder `cmake --install` makes, and a copy of it, run on the helpers that lie in them.
#include "app/ExternalControlWindow.h"
#include "app/MenuCommands.h"
#include "app/ProgramMessages.h"
#include "app/driverinstall/DriverInstall.h"
#include "app/settings/ConfigStore.h"
#include "app/tests/program_process.h"
#include "capture/FrameCallback.h"
#include "capture/VideoSlots.h"
#include "imagelib/PixImage.h"
#include "platform/dshow/testing/glib_quark_leak.h"
#include "platform/dshow/testing/media_file.h"
#include "platform/inet/tests/inet_test_support.h"
#include "platform/ks/camera_bridge/camera_bridge.h"
#include "platform/ks/devhost/camera_bridge_launcher.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/ks/devhost/host_connection.h"
#include "platform/ks/devhost/host_launcher.h"
#include "platform/testing/private_mounts.h"
#include "platform/testing/private_pipewire.h"
#include "platform/testing/test_process.h"
#include "platform/win32/registry_key.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace zv::app::testing {
namespace {

using zv::capture::testing::ReadFrameFile;

std::optional<DWORD> Dword(const zv::win32::Key& key, const char* name)
{
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!key || RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return value;
}

// The machine's top-level windows of the snapshot manager.
std::vector<user::WindowEntry> SnapshotManagers()
{
    std::vector<user::WindowEntry> found;
    for (const user::WindowEntry& entry : user::TopLevelWindows()) {
        if (entry.caption.find("Snapshot manager") != std::string::npos)
            found.push_back(entry);
    }
    return found;
}

struct Client {
    int width;
    int height;
    std::unique_ptr<ChildProcess> process;
};

class ProgramE2eTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("ZV_DISPLAY", "headless", 1); }

    // The next picture the client receives.
    zv::capture::testing::FrameFile Dump(Client& client, const std::string& name)
    {
        const std::string path = m_machine.Root() + "/" + name;
        const std::string answer = client.process->Ask("dump " + path);
        EXPECT_EQ(answer, "dumped " + std::to_string(client.width) + " " + std::to_string(client.height));
        return ReadFrameFile(path);
    }

    // The external control window once the start-up is done (it refuses commands until then); null
    // when the program ended first.
    static HWND WaitUntilStarted(ChildProcess& program)
    {
        HWND control = nullptr;
        bool started = false, ended = false;
        Eventually([&] {
            control = FindWindowA(kExternalControlClassName, nullptr);
            started = control && SendMessageA(control, ExternalControlMessage, ExternalVersionTitle, 0) == 1;
            ended = !started && program.Wait(std::chrono::milliseconds(0)) != -1;
            return started || ended;
        });
        return started ? control : nullptr;
    }

    InstalledProgram m_machine;
};

std::vector<BYTE> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int Consume(const std::string& arguments)
{
    return std::system((std::string("'") + SHARED_BUFFER_CONSUMER_PATH + "' " + arguments).c_str());
}

TEST_F(ProgramE2eTest, FirstStartInstallsTheCameraAndFeedsTwoClientsUntilClosed)
{
    auto first = m_machine.Start({"/min", "/play"});
    ASSERT_TRUE(first->Started());
    ASSERT_TRUE(Eventually([] { return MainWindows().size() == 1; })) << "no main window";
    const HWND window = HandleOf(MainWindows()[0]);
    // In the tray: no window shown.
    EXPECT_FALSE(MainWindows()[0].visible);

    // Two applications open the virtual camera at sizes of their own and get the camera's bars.
    std::vector<Client> clients;
    clients.push_back({320, 240, nullptr});
    clients.push_back({160, 120, nullptr});
    for (Client& client : clients) {
        // The window is up before its start-up has installed the camera: until then a client finds
        // no device and ends.
        ASSERT_TRUE(Eventually([&] {
            client.process = std::make_unique<ChildProcess>(
                VCAM_CLIENT_PATH, std::vector<std::string>{std::to_string(client.width), std::to_string(client.height)});
            return client.process->ReadLine() == "ready";
        })) << client.width << "x" << client.height << " never found the virtual camera";
    }
    for (Client& client : clients) {
        // The first pictures may predate the first frame of the camera.
        bool bars = false;
        for (int attempt = 0; attempt < 100 && !bars; ++attempt) {
            const auto frame = Dump(client, "frame.bin");
            ASSERT_EQ(frame.bytes.size(), static_cast<std::size_t>(client.width * client.height * 3));
            bars = ShowsColourBars(frame.bytes);
        }
        EXPECT_TRUE(bars) << client.width << "x" << client.height << " never showed the test camera";
    }

    // A second start gives way to the first and brings its window forward.
    auto second = m_machine.Start({});
    EXPECT_NE(second->Wait(std::chrono::seconds(60)), -1) << "the second start did not end";
    ASSERT_EQ(MainWindows().size(), 1u);
    EXPECT_EQ(HandleOf(MainWindows()[0]), window);
    EXPECT_TRUE(MainWindows()[0].visible);

    // The close request: an orderly end, the settings written, black pictures left behind.
    ASSERT_TRUE(PostMessageA(window, CloseRequestMessage, 0, 0));
    EXPECT_EQ(first->Wait(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(MainWindows().empty());
    const auto params = zv::win32::Key::Open(HKEY_CURRENT_USER, "Software\\Kestrova\\Zelvante\\Params");
    EXPECT_EQ(Dword(params, "LastMode"), 1u);
    EXPECT_TRUE(Dword(params, "WndPosR").has_value());
    const auto machine = zv::win32::Key::Open(HKEY_LOCAL_MACHINE, "Software\\Kestrova\\Zelvante");
    EXPECT_EQ(machine.String("Directory"), m_machine.Folder());
    for (Client& client : clients) {
        // Pictures already on their way to the client come first.
        bool black = false;
        for (int attempt = 0; attempt < 100 && !black; ++attempt)
            black = AllBlack(Dump(client, "after.bin").bytes);
        EXPECT_TRUE(black) << client.width << "x" << client.height << " kept the last picture after the end";
        EXPECT_EQ(client.process->Ask("quit", std::chrono::seconds(1)), "");
        EXPECT_EQ(client.process->Wait(), 0);
    }
}

// Every program of the desktop finds the camera in PipeWire a few seconds after the first start
// has installed it, whatever the display (here none).
TEST_F(ProgramE2eTest, AfterTheFirstStartOtherProgramsFindTheCameraInPipeWire)
{
    zv::testing::PrivatePipeWire desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Error();
    // The program, and the bridge it starts, reach this PipeWire only.
    for (const auto& [name, value] : desktop.Environment()) setenv(name.c_str(), value.c_str(), 1);
    auto program = m_machine.Start({"/min", "/play"});
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(Eventually([] { return !zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory).empty(); }));
    const auto device =
        zv::devhost::FindDeviceByPath(zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory)[0].devicePath);
    ASSERT_TRUE(device);
    const std::string node = zv::camerabridge::NodeNameOf(device->instanceId);
    ASSERT_TRUE(desktop.WaitForNode(node, std::chrono::seconds(5))) << desktop.LogTail();
    EXPECT_EQ("Zelvante Capture", desktop.NodeProperties(node).value_or(std::map<std::string, std::string>{})["node.description"]);
    zv::testing::ConsumeOptions options;
    options.caps = "video/x-raw,format=BGR,width=320,height=240";
    options.frames = 10;
    const auto consumed = desktop.Consume(node, options);
    EXPECT_TRUE(consumed.Success()) << consumed.Describe();
    EXPECT_EQ(10u * 320 * 240 * 3, consumed.bytes.size());

    ASSERT_TRUE(PostMessageA(HandleOf(MainWindows()[0]), CloseRequestMessage, 0, 0));
    EXPECT_EQ(program->Wait(std::chrono::seconds(60)), 0);
    // The camera stays for other programs once the program has ended.
    EXPECT_TRUE(zv::devhost::CameraBridgeRunning());
    EXPECT_TRUE(desktop.NodeProperties(node).has_value());
    zv::devhost::StopCameraBridge();
}

// On a desktop without an X server (a Wayland session without Xwayland) the program says so and ends,
// rather than run with windows nobody sees, which every later start would hand over to.
TEST_F(ProgramE2eTest, WithoutAnXServerItSaysSoAndEnds)
{
    zv::testing::EnvironmentVariables environment = zv::testing::CurrentEnvironment();
    environment.erase("DISPLAY");
    environment.erase("ZV_DISPLAY");
    environment["WAYLAND_DISPLAY"] = "wayland-of-nobody";
    const zv::testing::RunResult run = zv::testing::RunProcess({m_machine.Program()}, environment, std::chrono::seconds(60));
    EXPECT_EQ(run.status.code, 1) << run.Describe();
    EXPECT_NE(run.errors.find("X server"), std::string::npos) << run.errors;
    EXPECT_TRUE(MainWindows().empty());
}

// The program playing on a private PipeWire, its camera published as a node, for tests of what
// other programs get from it.
class CameraConsumersTest : public ProgramE2eTest {
protected:
    void SetUp() override
    {
        ProgramE2eTest::SetUp();
        ASSERT_TRUE(m_desktop.Start()) << m_desktop.Error();
        for (const auto& [name, value] : m_desktop.Environment()) setenv(name.c_str(), value.c_str(), 1);
    }
    // Starts the program and waits until its camera is a node.
    void StartProgram(const std::vector<std::string>& arguments)
    {
        m_program = m_machine.Start(arguments);
        ASSERT_TRUE(m_program->Started());
        m_control = WaitUntilStarted(*m_program);
        ASSERT_TRUE(m_control) << "the program ended at its start";
        const auto interfaces = zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory);
        ASSERT_FALSE(interfaces.empty());
        m_devicePath = interfaces[0].devicePath;
        const auto device = zv::devhost::FindDeviceByPath(m_devicePath);
        ASSERT_TRUE(device);
        m_node = zv::camerabridge::NodeNameOf(device->instanceId);
        ASSERT_TRUE(m_desktop.WaitForNode(m_node, std::chrono::seconds(10))) << m_desktop.LogTail();
    }
    void TearDown() override
    {
        if (m_program && !MainWindows().empty()) {
            PostMessageA(HandleOf(MainWindows()[0]), CloseRequestMessage, 0, 0);
            EXPECT_EQ(m_program->Wait(std::chrono::seconds(60)), 0);
        }
        zv::devhost::StopCameraBridge();
    }

    static zv::testing::ConsumeOptions Bgr(int width, int height, int frames)
    {
        zv::testing::ConsumeOptions options;
        options.caps = "video/x-raw,format=BGR,width=" + std::to_string(width) + ",height=" + std::to_string(height);
        options.frames = frames;
        return options;
    }
    // Frame `n` of what a consumer of width x height received.
    static std::vector<BYTE> FrameOf(const std::string& bytes, int width, int height, std::size_t n)
    {
        const std::size_t size = static_cast<std::size_t>(width) * height * 3;
        if (bytes.size() < (n + 1) * size) return {};
        return std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(n * size),
                                 bytes.begin() + static_cast<std::ptrdiff_t>((n + 1) * size));
    }
    // Whether a consumer starting now gets the picture in each of its first frames (the camera's
    // colour bars unless said otherwise).
    ::testing::AssertionResult FirstFramesShowThePicture(int width, int height,
                                                         const std::function<bool(const std::vector<BYTE>&)>& shows = ShowsColourBars)
    {
        const auto consumed = m_desktop.Consume(m_node, Bgr(width, height, 3));
        if (!consumed.Success()) return ::testing::AssertionFailure() << consumed.Describe();
        for (std::size_t n = 0; n < 3; ++n) {
            if (!shows(FrameOf(consumed.bytes, width, height, n)))
                return ::testing::AssertionFailure() << width << "x" << height << ": frame " << n << " shows no picture";
        }
        return ::testing::AssertionSuccess();
    }
    pid_t HostPid() const
    {
        DWORD error = 0;
        const auto connection = zv::devhost::HostConnection::Open(m_devicePath, &error);
        return connection ? connection->HostPid() : -1;
    }

    zv::testing::PrivatePipeWire m_desktop;
    std::unique_ptr<ChildProcess> m_program;
    HWND m_control = nullptr;
    std::string m_devicePath;
    std::string m_node;
};

// A program that opens the camera late gets the picture from its first frame: while the camera
// plays, and while it is paused, also at sizes nobody used before.
TEST_F(CameraConsumersTest, ALateConsumerGetsThePictureFromItsFirstFramePlayingOrPaused)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/min", "/play"}));
    EXPECT_TRUE(FirstFramesShowThePicture(320, 240));
    EXPECT_TRUE(FirstFramesShowThePicture(640, 480));
    ASSERT_EQ(SendMessageA(m_control, ExternalControlMessage, ExternalPause, 0), 1);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(FirstFramesShowThePicture(176, 144)) << "paused, round " << round;
        EXPECT_TRUE(FirstFramesShowThePicture(320, 240)) << "paused, round " << round;
    }
    ASSERT_EQ(SendMessageA(m_control, ExternalControlMessage, ExternalPause, 0), 1);
    EXPECT_TRUE(FirstFramesShowThePicture(160, 120));
}

// The picture source: a still picture shown since the start, then Play (which starts the camera);
// consumers opening at any moment get what is shown, at sizes nobody used before too.
TEST_F(CameraConsumersTest, ALateConsumerGetsTheStillPictureFromItsFirstFrame)
{
    // Magenta-ish over most of the frame, with black where the picture does not fill it.
    const auto showsPicture = [](const std::vector<BYTE>& bgr) {
        std::size_t hits = 0;
        for (std::size_t i = 0; i + 2 < bgr.size(); i += 3)
            hits += bgr[i] > 130 && bgr[i] < 190 && bgr[i + 1] < 70 && bgr[i + 2] > 170 && bgr[i + 2] < 230;
        return !bgr.empty() && hits * 3 * 2 > bgr.size();
    };
    const std::string picturePath = m_machine.Root() + "/picture.bmp";
    CPixImage picture(400, 300, 24);
    for (LONG row = 0; row < 300; ++row) {
        BYTE* line = picture.GetRowPointer(static_cast<DWORD>(row));
        for (LONG x = 0; x < 400; ++x) {
            line[x * 3] = 160;
            line[x * 3 + 1] = 40;
            line[x * 3 + 2] = 200;
        }
    }
    ASSERT_TRUE(picture.Save(picturePath.c_str(), 1));
    const auto params = zv::win32::Key::Create(HKEY_CURRENT_USER, "Software\\Kestrova\\Zelvante\\Params");
    ASSERT_TRUE(params.SetDword("LastMode", 2));
    ASSERT_TRUE(params.SetString("LastImage", picturePath));
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/min"}));
    for (const auto& [width, height] : {std::pair{320, 240}, {176, 144}, {640, 480}})
        EXPECT_TRUE(FirstFramesShowThePicture(width, height, showsPicture)) << "shown";
    ASSERT_EQ(SendMessageA(m_control, ExternalControlMessage, ExternalPlay, 0), 1);
    for (const auto& [width, height] : {std::pair{240, 180}, {320, 240}, {720, 480}, {320, 240}})
        EXPECT_TRUE(FirstFramesShowThePicture(width, height)) << "played";
}

// The device host dies, or is ended as a driver update ends it: the program goes on writing to a
// new host, so a consumer streaming meanwhile gets the picture back, and so do new clients.
TEST_F(CameraConsumersTest, TheCameraSurvivesItsHost)
{
    constexpr int kWidth = 320, kHeight = 240;
    constexpr std::size_t kFrame = std::size_t{kWidth} * kHeight * 3;
    ASSERT_NO_FATAL_FAILURE(StartProgram({"/min", "/play"}));
    zv::testing::BackgroundConsumer consumer = m_desktop.StartConsumer(m_node, Bgr(kWidth, kHeight, 0));
    ASSERT_TRUE(consumer.WaitForBytes(3 * kFrame, std::chrono::seconds(15))) << consumer.Log();
    const std::string instance = zv::devhost::FindDeviceByPath(m_devicePath)->instanceId;
    for (const std::string way : {"killed", "ended"}) {
        const pid_t host = HostPid();
        ASSERT_GT(host, 0) << way;
        if (way == "killed")
            ASSERT_EQ(0, kill(host, SIGKILL));
        else
            ASSERT_TRUE(zv::devhost::StopHost(instance));
        // Past the bridge's wait for a written picture, so a camera left unfed would show black.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const std::uint64_t before = consumer.BytesReceived() / kFrame;
        ASSERT_TRUE(consumer.WaitForBytes((before + 10) * kFrame, std::chrono::seconds(15))) << way << "\n" << consumer.Log();
        const std::string bytes = consumer.Bytes();
        const std::size_t last = bytes.size() / kFrame - 1;
        EXPECT_TRUE(ShowsColourBars(FrameOf(bytes, kWidth, kHeight, last))) << way << ": the consumer's picture did not come back";
        EXPECT_NE(host, HostPid()) << way;
        // The node has one format at a time: a new consumer takes the streaming one.
        EXPECT_TRUE(FirstFramesShowThePicture(kWidth, kHeight)) << way << ": a new consumer";
    }
    // A client on our own layer finds the camera fed too.
    ChildProcess client(VCAM_CLIENT_PATH, {"240", "180"});
    ASSERT_EQ(client.ReadLine(), "ready");
    bool bars = false;
    for (int attempt = 0; attempt < 100 && !bars; ++attempt) {
        const std::string path = m_machine.Root() + "/own.bin";
        if (client.Ask("dump " + path) != "dumped 240 180") break;
        bars = ShowsColourBars(ReadFrameFile(path).bytes);
    }
    EXPECT_TRUE(bars) << "a client of our own layer got no picture";
    EXPECT_EQ(client.Ask("quit", std::chrono::seconds(1)), "");
    EXPECT_EQ(client.Wait(), 0);
}

TEST_F(ProgramE2eTest, TheSnapshotRequestStartsShotboxBesideItAndTheCloseEndsBoth)
{
    auto program = m_machine.Start({"/min"});
    ASSERT_TRUE(program->Started());
    ASSERT_TRUE(Eventually([] { return MainWindows().size() == 1; })) << "no main window";
    const HWND window = HandleOf(MainWindows()[0]);

    // "Button Snapshot", the menu command and the frame road's request all come down to this.
    ASSERT_TRUE(PostMessageA(window, SnapshotMessage, 0, 0));
    ASSERT_TRUE(Eventually([] { return SnapshotManagers().size() == 1; })) << "Shotbox did not start";
    EXPECT_NE(SnapshotManagers()[0].processId, MainWindows()[0].processId);

    // The main program's close asks the snapshot manager to close first.
    ASSERT_TRUE(PostMessageA(window, CloseRequestMessage, 0, 0));
    EXPECT_EQ(program->Wait(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(Eventually([] { return SnapshotManagers().empty(); })) << "Shotbox outlived the program";
}

TEST_F(ProgramE2eTest, AnotherProgramDrivesItThroughTheExternalControlWindow)
{
    const std::string movie = m_machine.Root() + "/clip.avi";
    ASSERT_TRUE(zv::dshow::testing::WriteMediaFile(
        "videotestsrc num-buffers=50 ! video/x-raw,width=320,height=240,framerate=10/1 ! jpegenc ! avimux ! "
        "filesink location=" + movie));
    auto program = m_machine.Start({"/min"});
    ASSERT_TRUE(program->Started());
    // Refused while the start-up runs; answered once it is done.
    const HWND control = WaitUntilStarted(*program);
    ASSERT_NE(control, nullptr);
    const auto command = [&](WPARAM number) { return SendMessageA(control, ExternalControlMessage, number, 0); };
    const auto title = [&] {
        char text[512] = {};
        GetWindowTextA(control, text, sizeof text);
        return std::string(text);
    };
    // Its value is checked where the program's own version resource can be read (in process).
    unsigned parts[4] = {};
    ASSERT_EQ(std::sscanf(title().c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]), 4) << title();
    EXPECT_EQ(title(), std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) +
                           "." + std::to_string(parts[3]));

    ASSERT_TRUE(SetWindowTextA(control, movie.c_str()));
    EXPECT_EQ(command(ExternalOpenFromTitle), 1);
    ASSERT_TRUE(SetWindowTextA(control, ""));
    EXPECT_EQ(command(ExternalFileTitle), 1);
    EXPECT_EQ(title(), movie);
    for (const WPARAM number : {ExternalPause, ExternalStop, ExternalPlay})
        EXPECT_EQ(command(number), 1) << number;
    EXPECT_EQ(command(ExternalClose + 1), 0);

    EXPECT_EQ(command(ExternalClose), 1);
    EXPECT_EQ(program->Wait(std::chrono::seconds(60)), 0);
    EXPECT_EQ(FindWindowA(kExternalControlClassName, nullptr), nullptr);
    // The opened file became the remembered video source.
    const auto params = zv::win32::Key::Open(HKEY_CURRENT_USER, "Software\\Kestrova\\Zelvante\\Params");
    EXPECT_EQ(params.String("LastVideo"), movie);
    EXPECT_EQ(Dword(params, "LastMode"), 3u);
}

// Another process finds both shared buffers while the program runs, asks for the slot of the
// stopped picture's own size, 240 x 180, and reads that picture there after Stop.
TEST_F(ProgramE2eTest, AConsumerOfTheSharedBuffersReadsTheStoppedPicture)
{
    constexpr int kStillSlot = 3;
    const std::vector<BYTE> bmp = ReadBytes(STOPPED_PICTURE_PATH);
    ASSERT_GT(bmp.size(), 14u);
    const std::size_t pixels = bmp[10] | bmp[11] << 8 | bmp[12] << 16; // bottom-up rows, BGR, no padding
    ASSERT_EQ(bmp.size() - pixels, g_nFormatBytes[kStillSlot]);
    const std::vector<BYTE> stopped(bmp.begin() + static_cast<std::ptrdiff_t>(pixels), bmp.end());

    auto program = m_machine.Start({"/min"});
    ASSERT_TRUE(program->Started());
    const HWND control = WaitUntilStarted(*program);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(Consume("audio"), 0);
    ASSERT_EQ(Consume("set-mask " + std::to_string(1 << kStillSlot)), 0);
    // The program looks at the mask on every 25th of its tests only, ten to a Stop.
    const std::string slot = m_machine.Root() + "/slot";
    for (int stop = 0; stop < 5 && ReadBytes(slot) != stopped; ++stop) {
        ASSERT_EQ(SendMessageA(control, ExternalControlMessage, ExternalStop, 0), 1);
        ASSERT_EQ(Consume("dump " + std::to_string(kStillSlot) + " '" + slot + "'"), 0);
    }
    EXPECT_TRUE(ReadBytes(slot) == stopped);

    ASSERT_EQ(SendMessageA(control, ExternalControlMessage, ExternalClose, 0), 1);
    EXPECT_EQ(program->Wait(std::chrono::seconds(60)), 0);
    EXPECT_NE(Consume("audio"), 0) << "the buffers outlived the program";
}

// A start that ended before its shutdown leaves the restart flag in the settings file beside the
// program; a first start on a fresh machine whose installation needs no restart still runs.
TEST_F(ProgramE2eTest, ARestartFlagAnEarlierStartLeftDoesNotStopAFirstStart)
{
    char settings[MAX_PATH] = {};
    ASSERT_TRUE(ConfigStore::FilePathForModule(m_machine.Program().c_str(), settings));
    // Version 2: the output-size mask, then the driver flags.
    const char file[] = {'Z', 'V', 2, 0, '\xFF', 0, 0, 0, static_cast<char>(kDriverRestartNeeded), 0, 0, 0};
    ASSERT_TRUE(std::ofstream(settings, std::ios::binary).write(file, sizeof file));

    auto program = m_machine.Start({"/min"});
    ASSERT_TRUE(program->Started());
    const HWND control = WaitUntilStarted(*program);
    ASSERT_NE(control, nullptr) << "the start ended";
    ASSERT_EQ(SendMessageA(control, ExternalControlMessage, ExternalClose, 0), 1);
    EXPECT_EQ(program->Wait(std::chrono::seconds(60)), 0);
    ConfigStore saved;
    saved.Load(settings);
    EXPECT_EQ(saved.driverFlags & kDriverRestartNeeded, 0);
}

// A font size chosen in the menu is kept in the settings file at the end: beside the program, or
// where its folder cannot be written (installed for all users) in the user's store for that folder.
TEST_F(ProgramE2eTest, ItKeepsItsSettingsBesideItOrWhereItsFolderCannotBeWrittenInTheUsersStore)
{
    const std::string beside = m_machine.Folder() + "/Zelvanteconfig";
    const std::string store = m_machine.Root() + "/VirtualStore" + m_machine.Folder() + "/Zelvanteconfig";
    const auto fontSize = [](const std::string& path) {
        ConfigStore settings;
        settings.Load(path.c_str());
        std::int32_t size = 0;
        int length = sizeof size;
        return settings.GetBlob(kFontSizeRecord, &size, &length) ? size : 0;
    };
    struct Case {
        const char* what;
        bool readOnly;
        UINT command;
        std::int32_t besideAfter; // the font size each file holds afterwards; 0: none
        std::int32_t storeAfter;
    };
    const Case cases[] = {
        {"a folder it may write", false, kLargestFontCommand, 5, 0},
        {"a folder it cannot write", true, kSmallestFontCommand, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv::testing::PrivateMounts mounts;
        if (c.readOnly) {
            mounts.ReadOnly(m_machine.Folder());
            if (!mounts.Unavailable().empty())
                GTEST_SKIP() << mounts.Unavailable();
        }
        auto program = m_machine.Start({"/min"}, c.readOnly ? mounts.Wrap({}) : std::vector<std::string>{});
        ASSERT_TRUE(program->Started());
        ASSERT_NE(WaitUntilStarted(*program), nullptr);
        ASSERT_TRUE(PostMessageA(HandleOf(MainWindows()[0]), WM_COMMAND, c.command, 0));
        ASSERT_TRUE(PostMessageA(HandleOf(MainWindows()[0]), CloseRequestMessage, 0, 0));
        EXPECT_EQ(program->Wait(std::chrono::seconds(60)), 0);
        EXPECT_EQ(fontSize(beside), c.besideAfter);
        EXPECT_EQ(fontSize(store), c.storeAfter);
    }
}

TEST_F(ProgramE2eTest, AMachineFolderItCannotWriteIsNamedInItsOneMessageAndItEnds)
{
    struct Case {
        const char* what;
        bool full; // else read-only
        const char* says;
    };
    const Case cases[] = {
        {"a full disk", true, "is full"},
        {"a folder it may not write", false, "cannot write to its folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = m_machine.Root() + (c.full ? "/full" : "/read-only");
        std::filesystem::create_directories(root);
        zv::testing::PrivateMounts mounts;
        if (c.full)
            mounts.Full(root);
        else
            mounts.ReadOnly(root);
        if (!mounts.Unavailable().empty())
            GTEST_SKIP() << mounts.Unavailable();
        zv::testing::EnvironmentVariables environment = zv::testing::CurrentEnvironment();
        environment["ZV_ROOT"] = root;
        const zv::testing::RunResult run =
            zv::testing::RunProcess(mounts.Wrap({m_machine.Program()}), environment, std::chrono::seconds(60));
        EXPECT_FALSE(run.status.timedOut);
        // The headless display writes each box to the standard error.
        const std::size_t box = run.errors.find("MessageBox \"Zelvante\": ");
        ASSERT_NE(box, std::string::npos) << run.Describe();
        EXPECT_EQ(run.errors.find("MessageBox", box + 1), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(root, box), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.says, box), std::string::npos) << run.errors;
    }
}

// The program a lock file's holder runs (the pid written inside); empty when none.
std::string ProgramOfLockHolder(const std::string& lock)
{
    long pid = 0;
    std::ifstream(lock) >> pid;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return pid > 0 && !error ? program.string() : std::string();
}

TEST_F(ProgramE2eTest, TheInstalledFolderAndACopyOfItRunOnTheHelpersInThem)
{
    namespace fs = std::filesystem;
    const std::string prefix = m_machine.Root() + "/prefix";
    const zv::testing::RunResult install =
        zv::testing::RunProcess({CMAKE_COMMAND_PATH, "--install", PROJECT_BINARY_PATH, "--prefix", prefix, "--component",
                                 "zelvante"},
                                zv::testing::CurrentEnvironment(), std::chrono::seconds(120));
    ASSERT_TRUE(install.Success()) << install.Describe();
    const std::string installed = prefix + "/lib/zelvante";
    const std::string copied = m_machine.Root() + "/elsewhere/zelvante";
    fs::create_directories(copied);
    std::error_code copyError;
    fs::copy(installed, copied, fs::copy_options::recursive, copyError);
    ASSERT_FALSE(copyError) << copyError.message();
    // Nothing points the program at a helper: it finds its own.
    unsetenv("ZV_DEVHOST");
    for (const std::string& folder : {installed, copied}) {
        SCOPED_TRACE(folder);
        const std::string canonical = fs::canonical(folder).string();
        zv::win32::testing::TempZvRoot machine; // a first start: the camera is installed
        PointServersAtNothing();
        ChildProcess program(folder + "/Zelvante", {"/min"});
        ASSERT_NE(WaitUntilStarted(program), nullptr);
        const auto devices = zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory);
        ASSERT_EQ(devices.size(), 1u);
        const auto device = zv::devhost::FindDeviceByPath(devices[0].devicePath);
        ASSERT_TRUE(device);
        const auto host = zv::devhost::HostFilesFor(device->instanceId);
        ASSERT_TRUE(host);
        EXPECT_EQ(ProgramOfLockHolder(host->lock), canonical + "/zvdevhost");
        EXPECT_TRUE(Eventually(zv::devhost::CameraBridgeRunning));
        EXPECT_EQ(ProgramOfLockHolder(zv::devhost::CameraBridgeFilesOfRoot().lock), canonical + "/zvcamerabridge");
        std::ifstream entry(zv::devhost::CameraBridgeAutostartPath());
        const std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(folder + "/zvcamerabridge"), std::string::npos) << text;

        ASSERT_TRUE(PostMessageA(HandleOf(MainWindows()[0]), CloseRequestMessage, 0, 0));
        EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0);
        EXPECT_TRUE(zv::devhost::StopCameraBridge());
        zv::devhost::StopHost(device->instanceId);
    }
}

TEST_F(ProgramE2eTest, ACopyWhoseExitPageGetsNoAnswerEndsSoonAndLetsTheNextStartIn)
{
    // The update server takes the exit page's request and never answers; every other server of the
    // program is a closed loopback port.
    zv::inet::testing::SilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    PointServerAt("update1.zelvante.example", "127.0.0.1:" + std::to_string(silent.Port()));
    auto first = m_machine.Start({});
    ASSERT_NE(WaitUntilStarted(*first), nullptr) << "the first copy never started";
    ASSERT_EQ(MainWindows().size(), 1u);
    ASSERT_TRUE(PostMessageA(HandleOf(MainWindows()[0]), CloseRequestMessage, 0, 0));
    ASSERT_TRUE(Eventually([] { return MainWindows().empty(); })) << "the first copy's window stayed";

    // Started the moment the window went, as a user restarts the program.
    auto second = m_machine.Start({});
    EXPECT_TRUE(Eventually([&] {
        const std::vector<user::WindowEntry> windows = MainWindows();
        return windows.size() == 1 && windows[0].processId == static_cast<DWORD>(second->Pid());
    })) << "the second start gave way to the ending copy";
    EXPECT_EQ(first->Wait(std::chrono::seconds(20)), 0) << "the ending copy lived on";
    if (!MainWindows().empty()) {
        ASSERT_TRUE(PostMessageA(HandleOf(MainWindows()[0]), CloseRequestMessage, 0, 0));
    }
    EXPECT_EQ(second->Wait(std::chrono::seconds(60)), 0);
}

} // namespace
} // namespace zv::app::testing
