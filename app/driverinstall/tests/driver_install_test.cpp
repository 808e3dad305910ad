/*
 * Exercises installation, detection and removal of the virtual camera device on the fixture's
 * machine. The platform path is covered through SetupDi, the device host and the camera bridge,
 * along with extraction of the temporary files, hardware id matching, and the legacy registry path
 * under a reported Windows 4.10. Failures are forced by a file size limit, a removed newdev.dll,
 * or files placed in the way. The tests check that no key, file or temporary folder is left
 * behind, and which installations and removals set the restart flag.
 */
#include "driver_install_fixture.h"

#include "app/driverinstall/DriverFiles.h"
#include "app/driverinstall/LegacyDriver.h"
#include "platform/ks/devhost/camera_bridge_launcher.h"
#include "platform/ks/devhost/device_records.h"
#include "platform/ks/devhost/host_connection.h"
#include "platform/ks/devhost/host_launcher.h"

#include <csignal>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace zv::driverinstall::testing;

// Instance keys of the platform's Enum tree: 0000 is the first device, and 0001 is where a second
// device would appear.
constexpr const char* kInstance0 = "SYSTEM\\CurrentControlSet\\Enum\\ROOT\\MEDIA\\0000";
constexpr const char* kInstance1 = "SYSTEM\\CurrentControlSet\\Enum\\ROOT\\MEDIA\\0001";

// 16 KiB lies between the INF's size and the driver's size, as the extraction failure test asserts
// before relying on it.
constexpr std::uintmax_t kWriteLimit = 16 * 1024;

// While it lives, no file of this process grows beyond kWriteLimit (writes fail with EFBIG).
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        // SIGXFSZ would otherwise kill the process when a write passes the limit. While it is
        // ignored, the write fails with EFBIG instead.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = kWriteLimit;
        // Only the soft limit is lowered. The destructor restores both the old limit and the old
        // signal handler.
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // The walk is recursive, so an empty result means no files and no subfolders remain, including
    // the private extraction folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) names.push_back(entry.path());
    return names;
}

// A device with these hardware ids (a REG_MULTI_SZ list), made and registered through SetupDi.
void CreateDeviceWithIds(const std::string& multiSz)
{
    GUID media = zv::win32::GuidFromText("{4d36e96c-e325-11ce-bfc1-08002be10318}");
    HDEVINFO list = SetupDiCreateDeviceInfoList(&media, nullptr);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    ASSERT_TRUE(SetupDiCreateDeviceInfoA(list, "Media", &media, nullptr, nullptr, DICD_GENERATE_ID, &device));
    // The size passed is the whole string, including its embedded nulls, so each caller supplies
    // the list's double null itself.
    ASSERT_TRUE(SetupDiSetDeviceRegistryPropertyA(list, &device, SPDRP_HARDWAREID,
                                                  reinterpret_cast<const BYTE*>(multiSz.data()),
                                                  static_cast<DWORD>(multiSz.size())));
    ASSERT_TRUE(SetupDiCallClassInstaller(DIF_REGISTERDEVICE, list, &device));
    SetupDiDestroyDeviceInfoList(list);
}

TEST_F(DriverInstallTest, InstallsTheDeviceItsDriverServiceAndNamedInterfaces)
{
    ASSERT_EQ(kDriverAbsent, IsDriverInstalled());
    ASSERT_EQ(1, InstallDriver(nullptr, config));

    DWORD type = 0;
    // Ten bytes: "zelvante" plus the two nulls from CreateAndInstallDevice's strlen+2.
    EXPECT_EQ(std::string("zelvante\0\0", 10),
              zv::win32::Key::Open(HKEY_LOCAL_MACHINE, kInstance0).Raw("HardwareID", &type).value_or(""));
    EXPECT_EQ(REG_MULTI_SZ, type);
    EXPECT_EQ("ZELVANTE", MachineString(kInstance0, "Service").value_or(""));
    EXPECT_EQ("system32\\drivers\\zelvante.sys",
              MachineString("SYSTEM\\CurrentControlSet\\Services\\ZELVANTE", "ImagePath").value_or(""));
    // The installed driver must match the driver file the build produced, byte for byte.
    EXPECT_EQ(ReadFileBytes(ZV_DRIVER_PATH), ReadFileBytes(Windows() + "/system32/drivers/zelvante.sys"));
    // The "?" fallback makes a key path that does not exist, so the following expectations fail
    // rather than read the class root.
    const std::string driverKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + MachineString(kInstance0, "Driver").value_or("?");
    EXPECT_EQ("*ntkern", MachineString(driverKey, "DevLoader").value_or(""));
    EXPECT_EQ(std::string("\x01", 1), zv::win32::Key::Open(HKEY_LOCAL_MACHINE, driverKey).Raw("PageOutWhenUnopened", &type));
    for (const GUID& category : {zv::devhost::kCaptureCategory, zv::devhost::kVideoCategory}) {
        const auto interfaces = zv::devhost::ListDeviceInterfaces(category);
        ASSERT_EQ(1u, interfaces.size());
        EXPECT_EQ("Zelvante Capture", interfaces[0].friendlyName);
        // Both interfaces must belong to the first device instance.
        EXPECT_EQ("ROOT\\MEDIA\\0000", interfaces[0].instanceId);
        const auto device = zv::devhost::FindDeviceByPath(interfaces[0].devicePath);
        ASSERT_TRUE(device);
        EXPECT_EQ(Windows() + "/system32/drivers/zelvante.sys", device->driverFile);
    }
    // The kernel-streaming registrations the INF needs came from the machine's own INFs.
    EXPECT_TRUE(MachineString("SYSTEM\\CurrentControlSet\\Control\\MediaCategories\\{65E8773D-8F56-11D0-A3B9-00A0C9223196}", "Name"));
    // Nothing of the installation stays in the temporary folder.
    EXPECT_TRUE(FilesIn(root.Path() + "/tmp").empty());
    EXPECT_EQ(kDriverPresent, IsDriverInstalled());
    // A first installation on an idle machine must not ask for a restart.
    EXPECT_EQ(0, config.driverFlags & kDriverRestartNeeded);
}

TEST_F(DriverInstallTest, ASecondInstallUpdatesTheOneDevice)
{
    ASSERT_EQ(1, InstallDriver(nullptr, config));
    // The second installation must put back the deleted driver file and update device 0000 without
    // creating 0001.
    std::filesystem::remove(Windows() + "/system32/drivers/zelvante.sys");
    ASSERT_EQ(1, InstallDriver(nullptr, config));
    EXPECT_FALSE(MachineString(kInstance1, "Class"));
    EXPECT_TRUE(std::filesystem::exists(Windows() + "/system32/drivers/zelvante.sys"));
    EXPECT_EQ(1u, zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory).size());
}

// The device's clients go on with the new driver: the old one's host ends, and they open the device
// anew. Nothing needs a restart.
TEST_F(DriverInstallTest, AnUpdateWhileTheDeviceIsInUseEndsTheOldHostWithoutARestart)
{
    ASSERT_EQ(1, InstallDriver(nullptr, config));
    const auto interfaces = zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory);
    ASSERT_EQ(1u, interfaces.size());
    DWORD error = 0;
    const auto client = zv::devhost::HostConnection::Open(interfaces[0].devicePath, &error);
    ASSERT_TRUE(client) << error;

    ASSERT_EQ(1, InstallDriver(nullptr, config));
    EXPECT_EQ(0, config.driverFlags & kDriverRestartNeeded);
    // The first client's connection is lost because the update ended the host it was connected to.
    EXPECT_TRUE(client->IsLost());
    const auto again = zv::devhost::HostConnection::Open(interfaces[0].devicePath, &error);
    ASSERT_TRUE(again) << error;
    // A different host process id shows that a new host now serves the device.
    EXPECT_NE(client->HostPid(), again->HostPid());
}

// A client that finds the device the moment its interface is added must not start a host that the
// update then ends as the old driver's: no host starts while the driver is replaced. Here another
// starter holds the device's start lock, and the update waits for it.
TEST_F(DriverInstallTest, TheUpdateReplacesTheDriverOnlyWhileNoHostOfTheDeviceCanStart)
{
    ASSERT_EQ(1, InstallDriver(nullptr, config));
    const auto interfaces = zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory);
    ASSERT_EQ(1u, interfaces.size());
    const auto device = zv::devhost::FindDeviceByPath(interfaces[0].devicePath);
    ASSERT_TRUE(device);

    // This lock, held by the test, plays the part of another host starter.
    auto starting = std::make_unique<zv::devhost::HostStartLock>(device->instanceId);
    ASSERT_TRUE(starting->Held());
    auto update = std::async(std::launch::async, [this] { return InstallDriver(nullptr, config); });
    // After 300 ms the update has still not finished, which shows it is waiting for the lock.
    // Releasing the lock lets it complete.
    EXPECT_EQ(std::future_status::timeout, update.wait_for(std::chrono::milliseconds(300)));
    starting.reset();
    EXPECT_EQ(1, update.get());
    EXPECT_EQ(0, config.driverFlags & kDriverRestartNeeded);
}

TEST_F(DriverInstallTest, DeviceIdsAreFoundWithoutRegardToCaseAndBeyondTheFirstBuffer)
{
    // 9000 x's make the id list longer than a first read buffer. The upper-case "ZELVANTE" also
    // checks that matching ignores case.
    const std::string longList = std::string(9000, 'x') + '\0' + "ZELVANTE" + '\0' + '\0';
    const std::vector<std::string> lists = {std::string("ZELVANTE\0\0", 10), longList};
    for (const std::string& ids : lists) {
        CreateDeviceWithIds(ids);
        EXPECT_EQ(kDriverPresent, IsDriverInstalled()) << ids.size();
        // Removing the device after each case means the next case starts with the device absent.
        RemoveDriver(config);
        EXPECT_EQ(kDriverAbsent, IsDriverInstalled());
    }
}

int CountVisit(HDEVINFO, SP_DEVINFO_DATA*, DWORD, void* user)
{
    // Counts every device it is called for.
    ++*static_cast<int*>(user);
    return 1;
}

TEST_F(DriverInstallTest, PatternsVisitTheDevicesTheyName)
{
    CreateDeviceWithIds(std::string("zelvante\0\0", 10));      // ROOT\MEDIA\0000
    CreateDeviceWithIds(std::string("other\0\0", 7));          // ROOT\MEDIA\0001
    const struct {
        const char* pattern;
        int visits;
    } cases[] = {
        {"zel*te", 1}, {"@ROOT\\MEDIA\\0000", 1}, {"@root\\media\\0001", 1}, {"@ROOT\\*", 2},
        {"@ROOT\\MEDIA\\0009", 0}, {"'zel*te", 0}, {"*", 2},
    };
    for (const auto& c : cases) {
        int visits = 0;
        // Enumeration returns 0 even when no device matched.
        EXPECT_EQ(0, EnumerateDevicesByPattern(c.pattern, CountVisit, &visits)) << c.pattern;
        EXPECT_EQ(c.visits, visits) << c.pattern;
    }
}

TEST_F(DriverInstallTest, WithoutNewdevTheUpdateFailsAndNoDeviceIsLeft)
{
    // Removes newdev.dll from the fixture's Windows folder, so UpdateDeviceDriver cannot load it.
    std::filesystem::remove(root.Path() + "/windows/system32/newdev.dll");
    BOOL restart = FALSE;
    // Loading fails before the INF is ever used, so a path that does not exist still gives 0
    // rather than a different error.
    EXPECT_EQ(0, UpdateDeviceDriver(&restart, "/nonexistent.inf"));
    EXPECT_EQ(0, InstallDriver(nullptr, config));
    // No driver file may be left in system32\drivers after the failed installation.
    EXPECT_FALSE(std::filesystem::exists(Windows() + "/system32/drivers/zelvante.sys"));
    EXPECT_TRUE(FilesIn(root.Path() + "/tmp").empty());
}

TEST_F(DriverInstallTest, AFailedExtractionLeavesNothing)
{
    // The INF fits under the limit, the driver does not: the failure comes half-way.
    ASSERT_GT(std::filesystem::file_size(ZV_DRIVER_PATH), kWriteLimit);
    ASSERT_LT(std::filesystem::file_size(ZV_INF_PATH), kWriteLimit);
    DriverFiles files;
    {
        // The limit holds only inside this block, so the checks after it run with the old limit.
        FileSizeLimit limit;
        EXPECT_EQ(0, ExtractDriverFiles(&files));
        // The installation fails at extraction and therefore never touches a device.
        EXPECT_EQ(0, InstallDriver(nullptr, config));
    }
    EXPECT_TRUE(FilesIn(root.Path() + "/tmp").empty());
    EXPECT_EQ(kDriverAbsent, IsDriverInstalled());
}

TEST_F(DriverInstallTest, ExtractionUsesAPrivateFolderAndCleansUpWhole)
{
    DriverFiles files;
    ASSERT_EQ(1, ExtractDriverFiles(&files));
    struct stat info {};
    ASSERT_EQ(0, ::stat(files.folder.c_str(), &info));
    // Mode 0700 comes from mkdtemp.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    EXPECT_EQ(ReadFileBytes(ZV_DRIVER_PATH), ReadFileBytes(files.driverPath));
    EXPECT_EQ(ReadFileBytes(ZV_INF_PATH), ReadFileBytes(files.infPath));
    EXPECT_TRUE(std::filesystem::exists(files.folder + "/zelvante.cat"));
    DeleteDriverFiles(files);
    EXPECT_TRUE(FilesIn(root.Path() + "/tmp").empty());
}

// While its host serves a client the device is in use: the host serves on and the removal asks for
// a restart. A host whose last client has gone only waits out its idle time: it is ended instead.
TEST_F(DriverInstallTest, RemovingADeviceAsksForARestartOnlyWhileItsHostServesAClient)
{
    // Two passes: one with a client kept connected during the removal, and one with no client.
    for (const bool clientStays : {true, false}) {
        // Each pass gets a fresh record, so its flags and dirty mark reflect that pass alone.
        ConfigStore settings;
        ASSERT_EQ(1, InstallDriver(nullptr, settings));
        const auto interfaces = zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory);
        ASSERT_EQ(1u, interfaces.size());
        const auto device = zv::devhost::FindDeviceByPath(interfaces[0].devicePath);
        ASSERT_TRUE(device);
        DWORD error = 0;
        auto client = zv::devhost::ConnectToHost(device->instanceId, device->driverFile, &error);
        ASSERT_TRUE(client) << error;
        if (!clientStays) client.reset();

        EXPECT_EQ(0, RemoveDriver(settings));
        EXPECT_EQ(clientStays ? kDriverRestartNeeded : 0, settings.driverFlags & kDriverRestartNeeded) << clientStays;
        // The record is marked for saving only when the removal set the restart flag.
        EXPECT_EQ(clientStays, settings.dirty);
        EXPECT_EQ(kDriverAbsent, IsDriverInstalled());
        EXPECT_EQ(clientStays, zv::devhost::HostRunning(device->instanceId)) << clientStays;
        client.reset();
        // Stopping the host leaves nothing running for the next pass.
        zv::devhost::StopHost(device->instanceId);
    }
}

TEST_F(DriverInstallTest, RemovingAnIdleDeviceNeedsNoRestart)
{
    ASSERT_EQ(1, InstallDriver(nullptr, config));
    EXPECT_EQ(0, RemoveDriver(config));
    EXPECT_EQ(0, config.driverFlags & kDriverRestartNeeded);
    // Both the device instance and the driver service keys must be gone after the removal.
    EXPECT_FALSE(MachineString(kInstance0, "Class"));
    EXPECT_FALSE(MachineString("SYSTEM\\CurrentControlSet\\Services\\ZELVANTE", "ImagePath"));
    EXPECT_TRUE(zv::devhost::ListDeviceInterfaces(zv::devhost::kCaptureCategory).empty());
}

// The camera of every program of the desktop comes and goes with the device: its bridge runs and
// starts at login from the installation until the removal.
TEST_F(DriverInstallTest, TheCameraBridgeAndItsAutostartEntryLiveFromInstallationToRemoval)
{
    const std::string entry = zv::devhost::CameraBridgeAutostartPath();
    // The fixture places the autostart folder under its root's xdg-config.
    ASSERT_EQ(root.Path() + "/xdg-config/autostart/zelvante-camera.desktop", entry);
    ASSERT_EQ(1, InstallDriver(nullptr, config));
    EXPECT_TRUE(zv::devhost::CameraBridgeRunning());
    const std::string text = ReadFileBytes(entry);
    // The entry must run the bridge program with ZV_ROOT set to the fixture's root.
    EXPECT_NE(std::string::npos, text.find("Exec=env ZV_ROOT=" + root.Path() + " " + zv::devhost::FindCameraBridgeProgram()))
        << text;
    // An exit status of 0 from desktop-file-validate means the entry is a valid desktop file.
    const auto validation = std::system(("desktop-file-validate " + entry + " >/dev/null").c_str());
    EXPECT_EQ(0, validation) << text;

    EXPECT_EQ(0, RemoveDriver(config));
    EXPECT_FALSE(zv::devhost::CameraBridgeRunning());
    EXPECT_FALSE(std::filesystem::exists(entry));
}

class LegacyInstallTest : public DriverInstallTest {
protected:
    void SetUp() override
    {
        DriverInstallTest::SetUp();
        // A reported major version of 4 sends every call through the legacy path.
        zv::win32::testing::SetReportedWindowsVersion(4, 10);
    }
};

TEST_F(LegacyInstallTest, WritesTheDeviceUnderTheFirstFreeNumber)
{
    // Device numbers 0000 and 0001 are taken in advance. The class GUID key is created so
    // IsLegacyDriverInstalled can report the device as present after installation.
    for (const char* taken : {"Enum\\Root\\MEDIA\\0000", "Enum\\Root\\MEDIA\\0001"})
        ASSERT_TRUE(zv::win32::Key::Create(HKEY_LOCAL_MACHINE, taken));
    ASSERT_TRUE(zv::win32::Key::Create(HKEY_LOCAL_MACHINE,
                                       "System\\CurrentControlSet\\Services\\Class\\{4d36e96c-e325-11ce-bfc1-08002be10318}"));
    ASSERT_EQ(kDriverAbsent, IsDriverInstalled());
    ASSERT_EQ(1, InstallDriver(nullptr, config));

    EXPECT_EQ("ZELVANTE", MachineString("Enum\\Root\\MEDIA\\0002", "HardwareID").value_or(""));
    // The driver key got number 0000 because no MEDIA driver key existed before the installation.
    EXPECT_EQ("MEDIA\\0000", MachineString("Enum\\Root\\MEDIA\\0002", "Driver").value_or(""));
    EXPECT_EQ("ROOT\\MEDIA\\0002",
              MachineString("System\\CurrentControlSet\\Control\\DeviceClasses\\{6994AD05-93EF-11D0-A3CC-00A0C9223196}\\"
                            "##.#0000000000000234#{6994AD05-93EF-11D0-A3CC-00A0C9223196}",
                            "DeviceInstance")
                  .value_or(""));
    EXPECT_EQ(ReadFileBytes(ZV_DRIVER_PATH), ReadFileBytes(Windows() + "/system32/drivers/zelvante.sys"));
    // A legacy installation always sets the restart flag.
    EXPECT_EQ(kDriverRestartNeeded, config.driverFlags & kDriverRestartNeeded);
    EXPECT_EQ(kDriverPresent, IsDriverInstalled());

    EXPECT_EQ(1, RemoveDriver(config));
    EXPECT_EQ(kDriverAbsent, IsDriverInstalled());
    EXPECT_FALSE(MachineString("Enum\\Root\\MEDIA\\0002", "HardwareID"));
    EXPECT_TRUE(std::filesystem::exists(Windows() + "/system32/drivers/zelvante.sys"));  // no file is deleted
}

TEST_F(LegacyInstallTest, AFailedStepRemovesEveryKeyItWrote)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<FileSizeLimit>(const std::string& windows)> breakMachine;
    };
    const std::vector<Case> cases = {
        {"driver file cannot be written",
         [](const std::string& windows) {
             // A directory at the target path makes CopyFileA fail before any key is written.
             std::filesystem::create_directory(windows + "/system32/drivers/zelvante.sys");  // in the way
             return std::unique_ptr<FileSizeLimit>();
         }},
        {"ks.inf unreadable",
         [](const std::string& windows) {
             // An ks.inf that cannot be parsed makes the registration step fail after every key
             // has been written, which exercises the rollback.
             std::ofstream(windows + "/inf/ks.inf") << "not an inf\r\n";
             return std::unique_ptr<FileSizeLimit>();
         }},
    };
    for (const Case& c : cases) {
        {
            // Both cases return an empty pointer, so no file size limit is in force during the
            // installation.
            const auto limit = c.breakMachine(Windows());
            EXPECT_EQ(0, InstallDriver(nullptr, config)) << c.what;
        }
        // The obstacles are removed here so that the next case starts from a clean machine.
        std::filesystem::remove(Windows() + "/system32/drivers/zelvante.sys");
        std::filesystem::remove(Windows() + "/inf/ks.inf");
        // No device key, driver key or interface key may remain after the failed installation.
        EXPECT_TRUE(zv::win32::Key::Open(HKEY_LOCAL_MACHINE, "Enum\\Root\\MEDIA").Subkeys().empty()) << c.what;
        EXPECT_TRUE(zv::win32::Key::Open(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Services\\Class\\MEDIA")
                        .Subkeys()
                        .empty())
            << c.what;
        EXPECT_FALSE(MachineString("System\\CurrentControlSet\\Control\\DeviceClasses\\{65E8773D-8F56-11D0-A3B9-00A0C9223196}\\"
                                   "##.#0000000000000234#{65E8773D-8F56-11D0-A3B9-00A0C9223196}",
                                   "DeviceInstance"))
            << c.what;
    }
}

}  // namespace
