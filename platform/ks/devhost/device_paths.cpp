#include "platform/ks/devhost/device_paths.h"

#include "platform/ks/devhost/host_connection.h"
#include "platform/win32/device_namespace.h"

#include <chrono>
#include <limits>
#include <mutex>

namespace zv::devhost {

namespace {

DWORD WindowsErrorOf(NTSTATUS status)
{
    switch (status) {
    case STATUS_DEVICE_NOT_CONNECTED:
        return ERROR_DEVICE_NOT_CONNECTED;
    case STATUS_INVALID_PARAMETER:
        return ERROR_INVALID_PARAMETER;
    case STATUS_BUFFER_TOO_SMALL:
        return ERROR_INSUFFICIENT_BUFFER;
    case STATUS_INSUFFICIENT_RESOURCES:
        return ERROR_NOT_ENOUGH_MEMORY;
    case STATUS_NOT_SUPPORTED:
        return ERROR_NOT_SUPPORTED;
    case STATUS_INVALID_DEVICE_REQUEST:
        return ERROR_INVALID_FUNCTION;
    case STATUS_CANCELLED:
        return ERROR_OPERATION_ABORTED;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// One open handle on a device path: its own connection to the host. The host plays the kernel,
// and unlike a kernel it can die (killed, or ended for a new driver): a transfer that finds the
// connection lost connects to a new host of the same device and is made again there, so the handle
// outlives its host as a handle outlives nothing on Windows. Only one thread connects at a time,
// and not more often than kReconnectEvery; meanwhile transfers fail at once.
class DeviceHandle : public zv::win32::IoObject {
public:
    DeviceHandle(std::string path, std::shared_ptr<HostConnection> connection)
        : m_path(std::move(path)), m_connection(std::move(connection))
    {
    }

    zv::win32::IoResult Read(void* buffer, DWORD bytes) override
    {
        return Transfer([&](HostConnection& connection, ULONG_PTR* moved) {
            return connection.DeviceRead(buffer, bytes, moved);
        });
    }
    zv::win32::IoResult Write(const void* buffer, DWORD bytes) override
    {
        return Transfer([&](HostConnection& connection, ULONG_PTR* moved) {
            return connection.DeviceWrite(buffer, bytes, moved);
        });
    }

private:
    static constexpr std::chrono::milliseconds kReconnectEvery{200};

    template <class Call>
    zv::win32::IoResult Transfer(const Call& call)
    {
        std::shared_ptr<HostConnection> connection = Current();
        ULONG_PTR moved = 0;
        NTSTATUS status = call(*connection, &moved);
        if (!NT_SUCCESS(status) && connection->IsLost()) {
            if (std::shared_ptr<HostConnection> fresh = Reconnect(connection)) {
                moved = 0;
                status = call(*fresh, &moved);
            }
        }
        return Result(status, moved);
    }

    std::shared_ptr<HostConnection> Current()
    {
        std::lock_guard lock(m_mutex);
        return m_connection;
    }

    // A live connection in place of `lost`; null when none can be had now.
    std::shared_ptr<HostConnection> Reconnect(const std::shared_ptr<HostConnection>& lost)
    {
        std::unique_lock connecting(m_connecting, std::try_to_lock);
        if (!connecting) return nullptr;
        if (std::shared_ptr<HostConnection> current = Current(); current != lost) return current;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastAttempt < kReconnectEvery) return nullptr;
        m_lastAttempt = now;
        DWORD error = ERROR_SUCCESS;
        std::shared_ptr<HostConnection> fresh = HostConnection::Open(m_path, &error);
        if (!fresh) return nullptr;
        std::lock_guard lock(m_mutex);
        m_connection = fresh;
        return fresh;
    }

    static zv::win32::IoResult Result(NTSTATUS status, ULONG_PTR moved)
    {
        zv::win32::IoResult result;
        result.bytes = static_cast<DWORD>(std::min<ULONG_PTR>(moved, std::numeric_limits<DWORD>::max()));
        if (!NT_SUCCESS(status)) result.error = WindowsErrorOf(status);
        return result;
    }

    const std::string m_path;
    std::mutex m_mutex;  // m_connection
    std::shared_ptr<HostConnection> m_connection;
    std::mutex m_connecting;  // one reconnecting thread; m_lastAttempt
    std::chrono::steady_clock::time_point m_lastAttempt{};
};

class HostedDevices : public zv::win32::DeviceProvider {
public:
    std::shared_ptr<zv::win32::IoObject> Open(const std::string& path, DWORD, DWORD& error) override
    {
        auto connection = HostConnection::Open(path, &error);
        if (!connection) return nullptr;
        return std::make_shared<DeviceHandle>(path, std::move(connection));
    }
};

}  // namespace

void InstallDevicePaths()
{
    static std::once_flag installed;
    std::call_once(installed, [] { zv::win32::SetFallbackDeviceProvider(std::make_shared<HostedDevices>()); });
}

}  // namespace zv::devhost
