// SetupDi* device information lists and the configuration manager's device ids.
#include "platform/ks/devhost/camera_bridge_launcher.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/ks/devhost/host_launcher.h"
#include "platform/setupapi/device_store.h"
#include "platform/setupapi/driver_setup.h"
#include "platform/setupapi/inf_file.h"
#include "platform/setupapi/setupapi.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry_key.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace zv::setupapi {
namespace {

using zv::win32::Key;

// One device in a list; installFlags is what SetupDiGetDeviceInstallParamsA reports for it, and
// RemoveDevice may add DI_NEEDREBOOT.
struct Member {
    std::string instanceId;
    bool createdHere = false;  // a phantom until DIF_REGISTERDEVICE
    DWORD installFlags = 0;
};

// The object an HDEVINFO points at; when classGuid is set, only devices of that class may join.
struct DeviceInfoList {
    std::optional<GUID> classGuid;
    std::vector<Member> members;
};

std::mutex g_listsLock;
// Every live list, guarded by g_listsLock; a handle counts as valid only while its pointer is in
// this set, so stale or foreign handles are rejected by lookup.
std::set<DeviceInfoList*> g_lists;

// The list behind a handle; null with ERROR_INVALID_HANDLE.
DeviceInfoList* ListOf(HDEVINFO handle)
{
    std::lock_guard lock(g_listsLock);
    auto* list = static_cast<DeviceInfoList*>(handle);
    if (!g_lists.count(list)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return list;
}

HDEVINFO NewList(std::optional<GUID> classGuid)
{
    // From here the list is owned through the set and is freed only by
    // SetupDiDestroyDeviceInfoList.
    auto list = std::make_unique<DeviceInfoList>();
    list->classGuid = classGuid;
    std::lock_guard lock(g_listsLock);
    g_lists.insert(list.get());
    return list.release();
}

std::optional<GUID> ClassOf(const std::string& instanceId)
{
    // A missing or unparsable ClassGUID gives nothing, so such a device matches no class filter.
    const auto text = Key::Open(HKEY_LOCAL_MACHINE, InstanceKeyPath(instanceId)).String("ClassGUID");
    return text ? zv::win32::ParseGuidText(*text) : std::nullopt;
}

void Describe(const Member& member, PSP_DEVINFO_DATA data)
{
    // A device without a readable class reports GUID_NULL.
    data->ClassGuid = ClassOf(member.instanceId).value_or(GUID_NULL);
    data->DevInst = DeviceNodeOf(member.instanceId);
}

// The member a caller's device data names; null with an error when none.
Member* MemberOf(DeviceInfoList* list, PSP_DEVINFO_DATA data)
{
    if (!list) return nullptr;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The caller's DevInst is turned back into an instance id and compared with SameText; a
    // DevInst that names no instance matches no member.
    const auto instance = InstanceOfDeviceNode(data->DevInst);
    for (Member& member : list->members)
        if (instance && SameText(member.instanceId, *instance)) return &member;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

Member* AddMember(DeviceInfoList* list, const std::string& instanceId, bool createdHere)
{
    // Adding an id already present returns the existing member unchanged, so its createdHere flag
    // stays as first set; the returned pointer lasts only until the next push_back on this list.
    for (Member& member : list->members)
        if (SameText(member.instanceId, instanceId)) return &member;
    list->members.push_back(Member{instanceId, createdHere, 0});
    return &list->members.back();
}

bool CopyText(const std::string& text, LPSTR buffer, DWORD size, DWORD* required)
{
    // Example: an 11-character id needs 12 bytes with its NUL; required is set even when the
    // buffer is missing or too small, so callers can size a second call.
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (required) *required = needed;
    if (!buffer || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(buffer, text.c_str(), needed);
    return true;
}

// Removes a device's records and its driver key. While its host serves clients (the driver is in
// use) the host is left to serve them and the removal asks for a restart; a host that only waits
// out its idle time is ended.
bool RemoveDevice(Member& member)
{
    const auto driver = Key::Open(HKEY_LOCAL_MACHINE, InstanceKeyPath(member.instanceId)).String("Driver");
    // A host counts as in use only if it runs and StopHostIfIdle declines to end it; an idle host
    // is stopped here, before the records go.
    const bool inUse =
        zv::devhost::HostRunning(member.instanceId) && !zv::devhost::StopHostIfIdle(member.instanceId);
    // The second argument is true only when no host is left serving the device.
    if (!zv::devhost::RemoveDeviceRecord(member.instanceId, !inUse)) {
        SetLastError(ERROR_NO_SUCH_DEVINST);
        return false;
    }
    // A missing or empty Driver value leaves no driver key to delete.
    if (driver && !driver->empty()) zv::win32::DeleteKeyTree(HKEY_LOCAL_MACHINE, DriverKeyPath(*driver));
    if (inUse) member.installFlags |= DI_NEEDREBOOT;
    zv::devhost::CameraBridgeDeviceRemoved();
    return true;
}

}  // namespace
}  // namespace zv::setupapi

using namespace zv::setupapi;

HDEVINFO SetupDiCreateDeviceInfoList(const GUID* classGuid, HWND)
{
    return NewList(classGuid ? std::optional<GUID>(*classGuid) : std::nullopt);
}

HDEVINFO SetupDiCreateDeviceInfoListExA(const GUID* classGuid, HWND parent, LPCSTR machineName, void*)
{
    // Only the local machine is served; an empty name counts as local.
    if (machineName && *machineName) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    return SetupDiCreateDeviceInfoList(classGuid, parent);
}

HDEVINFO SetupDiGetClassDevsExA(const GUID* classGuid, LPCSTR enumerator, HWND, DWORD flags, HDEVINFO deviceInfoSet,
                                LPCSTR machineName, void*)
{
    // Adding to an existing list, remote machines and interface lists are refused.
    if ((machineName && *machineName) || deviceInfoSet || (flags & DIGCF_DEVICEINTERFACE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    if (!(flags & DIGCF_ALLCLASSES) && !classGuid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // With DIGCF_ALLCLASSES the class argument is ignored and the list gets no class filter; other
    // flags are not consulted.
    const bool allClasses = flags & DIGCF_ALLCLASSES;
    HDEVINFO handle = NewList(allClasses ? std::nullopt : std::optional<GUID>(*classGuid));
    DeviceInfoList* list = static_cast<DeviceInfoList*>(handle);
    // The enumerator matches as a lower-cased prefix ending in a backslash: "root" takes
    // "ROOT\X\0000" but not "ROOTED\X\0000".
    const std::string prefix = enumerator ? LowerCase(std::string(enumerator) + "\\") : std::string();
    for (const std::string& instance : ListPresentInstances()) {
        if (!prefix.empty() && LowerCase(instance).rfind(prefix, 0) != 0) continue;
        if (!allClasses && ClassOf(instance) != *classGuid) continue;
        AddMember(list, instance, false);
    }
    return handle;
}

BOOL SetupDiGetDeviceInfoListDetailA(HDEVINFO deviceInfoSet, PSP_DEVINFO_LIST_DETAIL_DATA_A detail)
{
    DeviceInfoList* list = ListOf(deviceInfoSet);
    if (!list) return FALSE;
    if (!detail || detail->cbSize != sizeof(SP_DEVINFO_LIST_DETAIL_DATA_A)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    detail->ClassGuid = list->classGuid.value_or(GUID_NULL);
    detail->RemoteMachineHandle = nullptr;
    detail->RemoteMachineName[0] = '\0';
    return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO deviceInfoSet, DWORD memberIndex, PSP_DEVINFO_DATA deviceInfoData)
{
    DeviceInfoList* list = ListOf(deviceInfoSet);
    if (!list) return FALSE;
    if (!deviceInfoData || deviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // ERROR_NO_MORE_ITEMS past the last member is what ends a caller's enumeration loop.
    if (memberIndex >= list->members.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    Describe(list->members[memberIndex], deviceInfoData);
    return TRUE;
}

BOOL SetupDiOpenDeviceInfoA(HDEVINFO deviceInfoSet, LPCSTR deviceInstanceId, HWND, DWORD, PSP_DEVINFO_DATA deviceInfoData)
{
    DeviceInfoList* list = ListOf(deviceInfoSet);
    if (!list) return FALSE;
    if (!deviceInstanceId || (deviceInfoData && deviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The id as the registry spells it.
    std::optional<std::string> found;
    // If several present ids match, the last one found is kept.
    for (const std::string& instance : ListPresentInstances())
        if (SameText(instance, deviceInstanceId)) found = instance;
    if (!found || (list->classGuid && ClassOf(*found) != *list->classGuid)) {
        // A present device of another class gives ERROR_INVALID_CLASS; an absent one gives
        // ERROR_NO_SUCH_DEVINST.
        SetLastError(found ? ERROR_INVALID_CLASS : ERROR_NO_SUCH_DEVINST);
        return FALSE;
    }
    const Member* member = AddMember(list, *found, false);
    if (deviceInfoData) Describe(*member, deviceInfoData);
    return TRUE;
}

BOOL SetupDiCreateDeviceInfoA(HDEVINFO deviceInfoSet, LPCSTR deviceName, const GUID* classGuid, LPCSTR deviceDescription,
                              HWND, DWORD creationFlags, PSP_DEVINFO_DATA deviceInfoData)
{
    DeviceInfoList* list = ListOf(deviceInfoSet);
    if (!list) return FALSE;
    if (!deviceName || !classGuid || !(creationFlags & DICD_GENERATE_ID) ||
        (deviceInfoData && deviceInfoData->cbSize != sizeof(SP_DEVINFO_DATA))) {
        // Only generated root ids: no caller names an instance itself.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (list->classGuid && *list->classGuid != *classGuid) {
        SetLastError(ERROR_INVALID_CLASS);
        return FALSE;
    }
    // Any failure to create the phantom is reported as ERROR_DEVINST_ALREADY_EXISTS.
    const auto instance = CreatePhantomInstance(deviceName);
    if (!instance) {
        SetLastError(ERROR_DEVINST_ALREADY_EXISTS);
        return FALSE;
    }
    const Key key = Key::Open(HKEY_LOCAL_MACHINE, InstanceKeyPath(*instance));
    if (!key.SetString("ClassGUID", zv::win32::GuidToText(*classGuid)) ||
        (deviceDescription && !key.SetString("DeviceDesc", deviceDescription))) {
        // A phantom whose class or description cannot be written is dropped again, so no half-made
        // instance stays behind.
        ForgetPhantomInstance(*instance);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const Member* member = AddMember(list, *instance, true);
    if (deviceInfoData) Describe(*member, deviceInfoData);
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       DWORD* propertyRegDataType, BYTE* propertyBuffer, DWORD propertyBufferSize,
                                       DWORD* requiredSize)
{
    const Member* member = MemberOf(ListOf(deviceInfoSet), deviceInfoData);
    if (!member) return FALSE;
    const char* name = PropertyValueName(property);
    DWORD type = 0;
    // An unknown property maps to an empty value name and is reported as ERROR_INVALID_DATA
    // without reading the registry.
    const auto value = *name ? Key::Open(HKEY_LOCAL_MACHINE, InstanceKeyPath(member->instanceId)).Raw(name, &type)
                             : std::nullopt;
    if (!value) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (propertyRegDataType) *propertyRegDataType = type;
    // The size is reported even when the buffer is short, so callers can query with no buffer and
    // then retry.
    if (requiredSize) *requiredSize = static_cast<DWORD>(value->size());
    if (!propertyBuffer || propertyBufferSize < value->size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(propertyBuffer, value->data(), value->size());
    return TRUE;
}

BOOL SetupDiSetDeviceRegistryPropertyA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, DWORD property,
                                       const BYTE* propertyBuffer, DWORD propertyBufferSize)
{
    const Member* member = MemberOf(ListOf(deviceInfoSet), deviceInfoData);
    if (!member) return FALSE;
    DWORD type = REG_SZ;
    // Hardware and compatible ids are stored as string lists and config flags as a number; every
    // other property is stored as a string.
    if (property == SPDRP_HARDWAREID || property == SPDRP_COMPATIBLEIDS) type = REG_MULTI_SZ;
    if (property == SPDRP_CONFIGFLAGS) type = REG_DWORD;
    const char* name = PropertyValueName(property);
    if (!*name || property == SPDRP_SERVICE || property == SPDRP_DRIVER || property == SPDRP_CLASS ||
        property == SPDRP_CLASSGUID) {
        // What only an installation writes.
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const Key key = Key::Open(HKEY_LOCAL_MACHINE, InstanceKeyPath(member->instanceId));
    // A null or empty buffer deletes the value; this reports success even when the key cannot be
    // opened.
    if (!propertyBuffer || propertyBufferSize == 0) {
        if (key) RegDeleteValueA(key.Get(), name);
        return TRUE;
    }
    if (!key.SetValue(name, type, propertyBuffer, propertyBufferSize)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData, LPSTR deviceInstanceId,
                                 DWORD deviceInstanceIdSize, DWORD* requiredSize)
{
    const Member* member = MemberOf(ListOf(deviceInfoSet), deviceInfoData);
    return member && CopyText(member->instanceId, deviceInstanceId, deviceInstanceIdSize, requiredSize);
}

BOOL SetupDiCallClassInstaller(DI_FUNCTION installFunction, HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData)
{
    Member* member = MemberOf(ListOf(deviceInfoSet), deviceInfoData);
    if (!member) return FALSE;
    switch (installFunction) {
    case DIF_REGISTERDEVICE:
        // Only a phantom made through this list and not yet registered can be registered; opened
        // or enumerated devices cannot.
        if (!member->createdHere || InstanceRegistered(member->instanceId)) {
            SetLastError(ERROR_DEVINST_ALREADY_EXISTS);
            return FALSE;
        }
        if (!RegisterInstance(member->instanceId)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return TRUE;
    case DIF_REMOVE:
        return RemoveDevice(*member);
    // Every other install function is refused rather than ignored.
    default:
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
}

BOOL SetupDiGetDeviceInstallParamsA(HDEVINFO deviceInfoSet, PSP_DEVINFO_DATA deviceInfoData,
                                    PSP_DEVINSTALL_PARAMS_A deviceInstallParams)
{
    DeviceInfoList* list = ListOf(deviceInfoSet);
    if (!list) return FALSE;
    if (!deviceInstallParams || deviceInstallParams->cbSize != sizeof(SP_DEVINSTALL_PARAMS_A)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD flags = 0;
    // Without device data the list's own parameters are returned, with no flags.
    if (deviceInfoData) {
        const Member* member = MemberOf(list, deviceInfoData);
        if (!member) return FALSE;
        flags = member->installFlags;
    }
    // The whole struct is zeroed first, so every field but cbSize and Flags reads as zero.
    std::memset(deviceInstallParams, 0, sizeof *deviceInstallParams);
    deviceInstallParams->cbSize = sizeof *deviceInstallParams;
    deviceInstallParams->Flags = flags;
    return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO deviceInfoSet)
{
    std::unique_ptr<DeviceInfoList> list;
    {
        // The list leaves the set under the lock, so no other call can look it up afterwards; it
        // is freed when this function returns.
        std::lock_guard lock(g_listsLock);
        auto* raw = static_cast<DeviceInfoList*>(deviceInfoSet);
        if (!g_lists.erase(raw)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        list.reset(raw);
    }
    // Phantoms created through this list are handed to ForgetPhantomInstance outside the lock.
    for (const Member& member : list->members)
        if (member.createdHere) ForgetPhantomInstance(member.instanceId);
    return TRUE;
}

CONFIGRET CM_Get_Device_ID_ExA(DEVINST devInst, LPSTR buffer, ULONG bufferLen, ULONG, HMACHINE machine)
{
    if (!buffer) return CR_INVALID_POINTER;
    // A remote machine handle is refused as an unknown devnode.
    if (machine) return CR_INVALID_DEVNODE;
    const auto instance = InstanceOfDeviceNode(devInst);
    if (!instance) return CR_INVALID_DEVNODE;
    // Example: a 10-character id in a 10-byte buffer copies min(11, 10) = 10 bytes; a 9-byte
    // buffer gets CR_BUFFER_SMALL.
    if (bufferLen < instance->size()) return CR_BUFFER_SMALL;
    // As the platform does: the id without a NUL when it exactly fills the buffer.
    std::memcpy(buffer, instance->c_str(), std::min<std::size_t>(instance->size() + 1, bufferLen));
    return CR_SUCCESS;
}
