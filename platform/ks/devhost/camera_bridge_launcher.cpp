/*
 * Finds the camera bridge's lock, log and program, and starts, stops and registers it for login.
 * Whether a bridge runs is read only from its lock file under the run folder: the start and stop
 * calls test it first, so each does nothing when the wanted state already holds. The device hooks
 * at the end tie the bridge's life to the list of capture device interfaces. Installing writes the
 * autostart entry, then starts the bridge. Removal stops it, then deletes the entry, and only once
 * no interface is left.
 */
#include "platform/ks/devhost/camera_bridge_launcher.h"

#include "platform/ks/devhost/detached_process.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/win32/run_key_autostart.h"
#include "platform/win32/zv_root.h"

#include <csignal>
#include <chrono>
#include <thread>

namespace zv::devhost {

namespace {

// How long StartCameraBridge polls, every 5 ms (about a thousand checks), for the new bridge to
// hold its lock.
constexpr auto kStartTimeout = std::chrono::seconds(5);
// How long StopCameraBridge lets SignalLockHolder wait, after SIGTERM, for the bridge to leave.
constexpr auto kStopTimeout = std::chrono::seconds(5);

}  // namespace

CameraBridgeFiles CameraBridgeFilesOfRoot()
{
    const std::string run = zv::win32::ZvFolder("run");
    // Both paths are empty here, and callers take an empty lock path as the sign that nothing can
    // be done.
    if (run.empty()) return {};
    return {run + "/camera-bridge.lock", run + "/camera-bridge.log"};
}

std::string FindCameraBridgeProgram()
{
#ifdef ZV_CAMERA_BRIDGE_DEFAULT_PATH
    return FindCompanionProgram("ZV_CAMERA_BRIDGE", "zvcamerabridge", ZV_CAMERA_BRIDGE_DEFAULT_PATH);
#else
    // Without a build-time default path, only the environment variable and the program beside this
    // one are tried.
    return FindCompanionProgram("ZV_CAMERA_BRIDGE", "zvcamerabridge", nullptr);
#endif
}

bool CameraBridgeRunning()
{
    const CameraBridgeFiles files = CameraBridgeFilesOfRoot();
    return !files.lock.empty() && LockHeld(files.lock);
}

bool StartCameraBridge()
{
    const CameraBridgeFiles files = CameraBridgeFilesOfRoot();
    const std::string program = FindCameraBridgeProgram();
    if (files.lock.empty() || program.empty()) return false;
    // A held lock already counts as a running bridge, so nothing is spawned.
    if (LockHeld(files.lock)) return true;
    const pid_t bridge = SpawnDetached({program}, files.log);
    // Told apart: a bridge that took its lock, and one that left at once (another won the race,
    // which is as good, or it failed: its log says why).
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // A failed spawn (pid -1) skips the loop and reports false.
    while (bridge > 0 && std::chrono::steady_clock::now() < deadline) {
        if (LockHeld(files.lock)) return true;
        if (ProcessGone(bridge)) return LockHeld(files.lock);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A bridge still alive but without its lock after five seconds is reported as not started,
    // though it is left running.
    return false;
}

bool StopCameraBridge()
{
    const CameraBridgeFiles files = CameraBridgeFilesOfRoot();
    // No lock path or no holder means nothing runs, which is the state wanted, so this is success.
    if (files.lock.empty() || !LockHeld(files.lock)) return true;
    return SignalLockHolder(files.lock, SIGTERM, kStopTimeout);
}

std::string CameraBridgeAutostartPath()
{
    const std::string folder = zv::win32::AutostartFolder();
    return folder.empty() ? std::string() : folder + "/zelvante-camera.desktop";
}

bool WriteCameraBridgeAutostart()
{
    const std::string path = CameraBridgeAutostartPath();
    const std::string program = FindCameraBridgeProgram();
    if (path.empty() || program.empty()) return false;
    // The quotes keep a program path with spaces one word; an empty result means no entry can be
    // written.
    const std::string exec = zv::win32::AutostartExec("\"" + program + "\"");
    if (exec.empty()) return false;
    return zv::win32::WriteAutostartEntry(path, "[Desktop Entry]\nType=Application\nName=Zelvante Capture camera\n"
                                                "Comment=Makes the Zelvante virtual camera a camera of the desktop\n"
                                                "Exec=" + exec + "\nNoDisplay=true\n");
}

void RemoveCameraBridgeAutostart()
{
    const std::string path = CameraBridgeAutostartPath();
    if (!path.empty()) zv::win32::RemoveAutostartEntry(path);
}

void CameraBridgeDeviceInstalled()
{
    // Nothing happens unless at least one capture interface is listed; the entry is written before
    // the start.
    if (ListDeviceInterfaces(kCaptureCategory).empty()) return;
    WriteCameraBridgeAutostart();
    StartCameraBridge();
}

void CameraBridgeDeviceRemoved()
{
    // While any interface is still listed the bridge stays; only the last removal stops it, and
    // the entry goes afterwards.
    if (!ListDeviceInterfaces(kCaptureCategory).empty()) return;
    StopCameraBridge();
    RemoveCameraBridgeAutostart();
}

}  // namespace zv::devhost
