// The desktop's cameras as PipeWire shows them, listed through the system devices: a camera is
// listed with its name, one that starts later is listed too, one that ends is no longer listed, and
// listing again and again while a camera comes and goes keeps working.
#include "platform/dshow/device_catalog.h"
#include "platform/testing/private_pipewire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using zv::dshow::DeviceCategory;
using zv::dshow::SystemDevices;

bool Listed(const std::string& name)
{
    for (const zv::dshow::DeviceEntry& entry : SystemDevices(DeviceCategory::Video)) {
        if (entry.friendlyName == name)
            return true;
    }
    return false;
}

// Whether the listing comes to show (or no longer show) the camera within a few seconds.
bool BecomesListed(const std::string& name, bool listed)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Listed(name) != listed) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(PipeWireCamerasTest, ListedAsTheyComeAndGo)
{
    zv::testing::PrivatePipeWire desktop;
    ASSERT_TRUE(desktop.Start()) << desktop.Error();
    // The listing reaches this PipeWire only. Set before the first listing starts the monitor's
    // threads, and left so: they read the environment for the rest of the process.
    for (const auto& [name, value] : desktop.Environment())
        setenv(name.c_str(), value.c_str(), 1);
    zv::testing::TestCameraOptions first;
    first.nodeName = "zv-first-camera";
    first.description = "First Camera";
    auto firstCamera = desktop.StartTestCamera(first);
    ASSERT_TRUE(desktop.WaitForNode(first.nodeName, std::chrono::seconds(10))) << desktop.LogTail();
    EXPECT_TRUE(BecomesListed("First Camera", true));

    // A camera plugged in while the program runs, and unplugged again, a few times.
    zv::testing::TestCameraOptions second;
    second.nodeName = "zv-second-camera";
    second.description = "Second Camera";
    for (int round = 0; round < 3; ++round) {
        auto secondCamera = desktop.StartTestCamera(second);
        EXPECT_TRUE(BecomesListed("Second Camera", true)) << "round " << round << "\n" << desktop.LogTail();
        secondCamera.Stop();
        EXPECT_TRUE(BecomesListed("Second Camera", false)) << "round " << round;
    }
    EXPECT_TRUE(Listed("First Camera"));
}

} // namespace
