// Installing and removing the virtual camera device: the driver's files (DriverFiles.h) are
// handed to the platform's device installation. On Windows below version 5 the registry entries
// are written directly (LegacyDriver.h). Both keep the settings record's driver flags
// (DriverFlags.h).
#pragma once

#include "app/driverinstall/DeviceMatch.h"
#include "app/driverinstall/DriverFlags.h"
#include "app/settings/ConfigStore.h"

constexpr const char* kDriverHardwareId = "zelvante";

enum DriverPresence {
    kDriverAbsent = 0,
    kDriverPresent = 1,
    // The device list could not be read: neither answer is known.
    kDriverUnknown = -1,
};

DriverPresence IsDriverInstalled();
// 1 success, 0 failure. `config` gets its driver flags updated (and saved on success).
int InstallDriver(HWND owner, ConfigStore& config);
// 0 on Windows 5 and later, 1 below (what callers have always been given).
int RemoveDriver(ConfigStore& config);

// 0 done, 2 when the device list cannot be built.
int EnumMatchingDevices(DeviceCallback callback, void* user);
// 1 success, 0 failure.
int CreateAndInstallDevice(BOOL* restartNeeded, const char* infPath);
// The platform call's result; 0 when `restartNeeded` is missing or newdev.dll or its entry cannot
// be loaded.
int UpdateDeviceDriver(BOOL* restartNeeded, const char* infPath);
