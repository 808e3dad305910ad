/*
 * Chooses between two ways of putting the virtual camera driver in place. Windows versions below 5
 * use the registry writer of LegacyDriver; later versions use the platform's device installation
 * through SetupDi and newdev.dll. Presence is judged by enumerating devices whose hardware id
 * matches kDriverHardwareId. Installation updates the device when one is present and creates a
 * root device when none is. Each path records in the settings record whether a restart is needed.
 */
#include "app/driverinstall/DriverInstall.h"

#include "app/driverinstall/DriverFiles.h"
#include "app/driverinstall/LegacyDriver.h"
#include "platform/win32/modules.h"
#include "platform/win32/version.h"

#include <cstring>

namespace {

bool IsWindows2000OrLater()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    // If GetVersionExA fails, the machine is treated as older than version 5 and takes the legacy
    // path.
    return GetVersionExA(&version) && version.dwMajorVersion >= 5;
}

// Passed to EnumMatchingDevices: any device it is called for sets the int behind `user` to 1,
// meaning a match exists.
int OnDeviceFound(HDEVINFO, SP_DEVINFO_DATA*, DWORD, void* user)
{
    *static_cast<int*>(user) = 1;
    return 0;
}

int InstallDriverNt(ConfigStore& config)
{
    DriverFiles files;
    // Extraction comes first; if it fails, 0 is returned before any device is touched.
    if (!ExtractDriverFiles(&files)) return 0;
    BOOL restart = FALSE;
    int result = 0;
    // Whatever is thrown becomes a failure, so control still reaches the deletion of the temporary
    // files below.
    try {
        const DriverPresence presence = IsDriverInstalled();
        if (presence == kDriverPresent)
            result = UpdateDeviceDriver(&restart, files.infPath.c_str()) ? 1 : 0;
        else if (presence == kDriverAbsent)
            result = CreateAndInstallDevice(&restart, files.infPath.c_str());
        // kDriverUnknown: installing now could make a second device; fail instead.
        if (result) {
            // The record is saved only on success. A restart flag set on the next line only marks
            // the record dirty and is left for a later save.
            ClearDriverFlag(config, kDriverFlagStale);
            config.Save();
        }
        if (restart) SetRestartNeeded(config);
    } catch (...) {
        result = 0;
    }
    DeleteDriverFiles(files);
    return result;
}

}  // namespace

DriverPresence IsDriverInstalled()
{
    // On the legacy path the answer is only present or absent; kDriverUnknown never comes from
    // here.
    if (!IsWindows2000OrLater()) return IsLegacyDriverInstalled() ? kDriverPresent : kDriverAbsent;
    int found = 0;
    // A nonzero enumeration result (2 when the device list cannot be built) yields kDriverUnknown,
    // which InstallDriverNt refuses to act on.
    if (EnumMatchingDevices(OnDeviceFound, &found) != 0) return kDriverUnknown;
    return found ? kDriverPresent : kDriverAbsent;
}

int InstallDriver(HWND owner, ConfigStore& config)
{
    if (!IsWindows2000OrLater()) return InstallLegacyDriver(owner, config);
    return InstallDriverNt(config);
}

int RemoveDriver(ConfigStore& config)
{
    if (!IsWindows2000OrLater()) return RemoveLegacyDriver(config);
    RemovalState state;
    // The per-device outcome gathers in `state`; its restartNeeded decides the flag, and 0 is
    // returned whatever the enumeration gives.
    EnumMatchingDevices(OnRemoveDevice, &state);
    if (state.restartNeeded) SetRestartNeeded(config);
    return 0;
}

int EnumMatchingDevices(DeviceCallback callback, void* user)
{
    return EnumerateDevicesByPattern(kDriverHardwareId, callback, user);
}

int CreateAndInstallDevice(BOOL* restartNeeded, const char* infPath)
{
    GUID classGuid{};
    char className[32];
    // The class GUID and class name are read from the INF itself, so the new device joins the
    // class the INF declares.
    if (!SetupDiGetINFClassA(infPath, &classGuid, className, sizeof className, nullptr)) return 0;
    HDEVINFO list = SetupDiCreateDeviceInfoList(&classGuid, nullptr);
    if (list == INVALID_HANDLE_VALUE) return 0;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    char hardwareId[MAX_PATH] = {};
    // The buffer starts zero-filled, so the copied id is followed by further nulls. The length
    // strlen+2 covers the id's terminator plus the list's final null: "zelvante" is 8 characters
    // and gives 10 bytes, a REG_MULTI_SZ list of one id.
    std::strncpy(hardwareId, kDriverHardwareId, 256);
    // The chain stops at the first failing call. DIF_REGISTERDEVICE registers the new root device
    // before the driver is installed for its hardware id.
    const bool ok =
        SetupDiCreateDeviceInfoA(list, className, &classGuid, nullptr, nullptr, DICD_GENERATE_ID, &device) &&
        SetupDiSetDeviceRegistryPropertyA(list, &device, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(hardwareId),
                                          static_cast<DWORD>(std::strlen(hardwareId) + 2)) &&
        SetupDiCallClassInstaller(DIF_REGISTERDEVICE, list, &device) && UpdateDeviceDriver(restartNeeded, infPath);
    // The info list is released whether the chain succeeded or not.
    DestroyDeviceList(list);
    return ok ? 1 : 0;
}

int UpdateDeviceDriver(BOOL* restartNeeded, const char* infPath)
{
    if (!restartNeeded) return 0;
    // Bound on every call and never freed, as the platform's own installers do.
    HMODULE newdev = LoadLibraryA("newdev.dll");
    const auto update = newdev ? reinterpret_cast<UpdateDriverForPlugAndPlayDevicesAProc>(
                                     GetProcAddress(newdev, "UpdateDriverForPlugAndPlayDevicesA"))
                               : nullptr;
    if (!update) return 0;
    // INSTALLFLAG_FORCE installs this INF's driver even over one the platform ranks higher. The
    // platform sets *restartNeeded when a reboot is required.
    return update(nullptr, kDriverHardwareId, infPath, INSTALLFLAG_FORCE, restartNeeded);
}
