// The main program's side of the virtual camera for the camera bridge's tests: the test picture at
// 640x480, written through the program's own channel 30 times a second in every size a client
// pulls; a device whose host went away is opened again. Commands on standard input, one answer
// line each:
//   flags    the in-use flags the device reports: "flags b0 ... b9", or "flags none"
//   pause    stops writing: "paused";  resume: "resumed"
//   quit     ends
#include "camera_test_picture.h"

#include "capture/OutputFormats.h"
#include "capture/VirtualCameraChannel.h"
#include "capture/tests/e2e/command_loop.h"
#include "platform/dshow/testing/device_hooks.h"
#include "platform/win32/com.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using zv::capture::testing::Answer;
using zv::capture::testing::ForEachCommand;

int main()
{
    zv::dshow::testing::HideSystemDevices(true);
    CoInitialize(nullptr);
    if (!CreateFormatImages()) {
        Answer("error images");
        return 1;
    }
    g_hDriver = OpenVirtualCameraDevice();
    if (g_hDriver.load() == INVALID_HANDLE_VALUE) {
        Answer("error no device");
        return 1;
    }
    const FrameSize size{640, 480};
    std::vector<std::uint8_t> picture = zv::camerabridge::testing::CameraTestPicture(size);
    std::mutex channel;  // the writer's flags and the answers' flags are one device read apart
    std::atomic<bool> writing{true};
    std::atomic<bool> running{true};
    std::thread writer([&] {
        CoInitialize(nullptr);  // opening the device again enumerates devices
        while (running) {
            if (writing) {
                std::lock_guard lock(channel);
                // A host that went away (killed, or restarted for a new driver) is reached anew.
                if (!ReadDriverFormatFlags()) {
                    CloseHandle(g_hDriver.exchange(INVALID_HANDLE_VALUE));
                    g_hDriver = OpenVirtualCameraDevice();
                } else {
                    SendInUseFormats(picture.data(), size);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
        }
        CoUninitialize();
    });
    Answer("ready");
    ForEachCommand([&](const std::string& command, std::istringstream&) {
        if (command == "flags") {
            std::lock_guard lock(channel);
            std::string answer = ReadDriverFormatFlags() ? "flags" : "flags none";
            for (const auto& flag : g_bFormatInUse) answer += ' ' + std::to_string(flag.load());
            Answer(answer);
        } else if (command == "pause") {
            writing = false;
            std::lock_guard lock(channel);  // the frame being written is out
            Answer("paused");
        } else if (command == "resume") {
            writing = true;
            Answer("resumed");
        } else if (command == "quit") {
            return false;
        }
        return true;
    });
    running = false;
    writer.join();
    CloseHandle(g_hDriver.exchange(INVALID_HANDLE_VALUE));
    CoUninitialize();
    return 0;
}
