// zvcamerabridge: publishes the virtual camera of this machine folder (ZV_ROOT) as a PipeWire
// camera, for every program of the desktop. One runs per machine folder: a second start ends at
// once. It serves the first video capture device recorded there and uses the PipeWire of its own
// environment (XDG_RUNTIME_DIR). Started by the device's installation, at login (XDG autostart)
// and by the main program; it logs to standard error.
#include "platform/ks/camera_bridge/camera_bridge.h"
#include "platform/ks/devhost/camera_bridge_launcher.h"
#include "platform/ks/devhost/device_paths.h"
#include "platform/ks/devhost/wire/lock_file.h"
#include "platform/win32/zv_root.h"

#include <pipewire/pipewire.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

int Serve()
{
    const std::string root = zv::win32::ZvRoot();
    // The bridge belongs to a machine folder and never makes one.
    if (!std::filesystem::is_directory(root)) {
        std::fprintf(stderr, "zvcamerabridge: no machine folder at %s\n", root.c_str());
        return 0;
    }
    const zv::devhost::CameraBridgeFiles files = zv::devhost::CameraBridgeFilesOfRoot();
    zv::devhost::LockFile lock;
    std::string error;
    switch (files.lock.empty() ? zv::devhost::LockResult::Failed : lock.Acquire(files.lock, &error)) {
    case zv::devhost::LockResult::Acquired: break;
    case zv::devhost::LockResult::HeldByAnother: return 0;  // the bridge of this folder runs already
    case zv::devhost::LockResult::Failed:
        std::fprintf(stderr, "zvcamerabridge: %s\n", error.empty() ? "cannot place the lock file" : error.c_str());
        return 1;
    }
    const auto devices = zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory);
    if (devices.empty()) {
        std::fprintf(stderr, "zvcamerabridge: no virtual camera is installed in %s\n", root.c_str());
        return 0;
    }
    zv::devhost::InstallDevicePaths();
    zv::camerabridge::CameraBridge bridge(devices.front());
    return bridge.Run();
}

}  // namespace

int main(int argc, char** argv)
{
    pw_init(&argc, &argv);
    const int status = Serve();
    pw_deinit();
    return status;
}
