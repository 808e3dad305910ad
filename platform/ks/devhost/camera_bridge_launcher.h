// The camera bridge (zvcamerabridge) makes the machine folder's virtual cameras PipeWire cameras
// for every program of the desktop. It runs once per ZV_ROOT, from the device's installation until
// its removal: started when a device is installed, at login through an XDG autostart entry, and by
// the main program when it finds it missing. Its lock and log lie under ZV_ROOT/run.
#pragma once

#include <string>

namespace zv::devhost {

struct CameraBridgeFiles {
    std::string lock;  // .../run/camera-bridge.lock, held by the running bridge
    std::string log;   // .../run/camera-bridge.log
};
// Empty paths when ZV_ROOT/run cannot be made.
CameraBridgeFiles CameraBridgeFilesOfRoot();

// $ZV_CAMERA_BRIDGE, else "zvcamerabridge" beside this program, else the one this build made.
std::string FindCameraBridgeProgram();

bool CameraBridgeRunning();

// Starts the bridge unless one runs. False when it cannot be started.
bool StartCameraBridge();
// Stops the running bridge, waiting until it has ended. True when none runs afterwards.
bool StopCameraBridge();

// $XDG_CONFIG_HOME/autostart/zelvante-camera.desktop; empty when there is no such folder.
std::string CameraBridgeAutostartPath();
// Writes the entry that starts the bridge of this ZV_ROOT at login; removes it.
bool WriteCameraBridgeAutostart();
void RemoveCameraBridgeAutostart();

// What installing and removing a device do: start the bridge and write its entry; stop it and
// remove its entry once no virtual camera device is left.
void CameraBridgeDeviceInstalled();
void CameraBridgeDeviceRemoved();

}  // namespace zv::devhost
