// How soon a program that opens the camera gets a picture: the main program's side of the virtual
// camera (its channel and the picture it holds) in this process, the bridge publishing the device
// on a private PipeWire, and consumers that start one after another, each at another size, so that
// every one asks for a size nobody uses at that moment. Measured per state of the program (playing
// a 30 frames a second source, paused on its last frame, showing a still picture): the time from
// a consumer's connect to its first buffer, and to its first buffer that shows the picture (median
// and 90th percentile), and how many buffers came before the picture.
#include "bench/camera_bridge/published_camera.h"
#include "capture/HeldPicture.h"
#include "capture/OutputFormats.h"
#include "capture/VirtualCameraChannel.h"
#include "platform/ks/devhost/device_paths.h"
#include "platform/win32/files.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr FrameSize kSource{640, 480};
constexpr BYTE kGrey = 200;  // the picture; black is what a consumer sees without one
constexpr auto kInterval = 33'333'333ns;
constexpr int kRounds = 20;
constexpr FrameSize kConsumerSizes[] = {{320, 240}, {176, 144}, {640, 480}, {160, 120}, {352, 288}};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(fraction * double(values.size())))];
}

// One consumer's start: from its connect to its first buffer and to its first buffer that shows
// the grey picture (negative when none came within a few seconds), and the buffers without the
// picture before it.
struct FirstFrames {
    double firstBufferMs = -1;
    double firstPictureMs = -1;
    int withoutPicture = 0;
};

FirstFrames StartConsumer(const std::string& node, const FrameSize& size)
{
    std::mutex mutex;
    std::condition_variable seen;
    FirstFrames result;
    const std::int64_t start = zv::bench::NowNs();
    const auto sinceStart = [start](std::int64_t now) { return double(now - start) / 1e6; };
    {
        zv::bench::PipeWireConsumer consumer(
            node, SPA_VIDEO_FORMAT_YUY2, std::uint32_t(size.width), std::uint32_t(size.height),
            [&](const spa_data& plane, std::int64_t now) {
                const auto* bytes = static_cast<const std::uint8_t*>(plane.data) + plane.chunk->offset;
                const std::size_t stride = plane.chunk->stride > 0 ? std::size_t(plane.chunk->stride) : std::size_t(size.width) * 2;
                const std::uint8_t luma = bytes[std::size_t(size.height / 2) * stride + std::size_t(size.width)];
                std::lock_guard lock(mutex);
                if (result.firstPictureMs >= 0) return;
                if (result.firstBufferMs < 0) result.firstBufferMs = sinceStart(now);
                if (luma <= 100) {
                    ++result.withoutPicture;
                    return;
                }
                result.firstPictureMs = sinceStart(now);
                seen.notify_all();
            });
        std::unique_lock lock(mutex);
        seen.wait_for(lock, 5s, [&] { return result.firstPictureMs >= 0; });
    }
    // The bridge closes its pin once the consumer has gone, which empties every size.
    std::this_thread::sleep_for(150ms);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    zv::bench::PublishedCamera camera;
    if (!camera.Start(argc, argv)) return 1;
    zv::devhost::InstallDevicePaths();
    g_hDriver = CreateFileA(camera.DevicePath().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (g_hDriver.load() == INVALID_HANDLE_VALUE || !CreateFormatImages()) {
        std::fprintf(stderr, "cannot open the virtual camera\n");
        return 1;
    }
    g_HeldPicture.StartWatch();
    std::vector<BYTE> frame(FrameBytes(kSource), kGrey);

    std::printf("from a consumer's connect, YUY2, %d consumers per state, in ms\n", kRounds);
    std::printf("%-8s %14s %14s %12s %8s %8s\n", "state", "buffer p50", "picture p50", "picture p90", "goal",
                "without");
    int status = 0;
    for (const char* state : {"playing", "paused", "still"}) {
        std::atomic<bool> playing{std::string(state) == "playing"};
        std::thread source;
        if (playing) {
            source = std::thread([&] {
                std::vector<BYTE> own = frame;
                for (auto due = std::chrono::steady_clock::now(); playing; due += kInterval) {
                    g_HeldPicture.SendFrame(own.data(), kSource);
                    std::this_thread::sleep_until(due + kInterval);
                }
            });
        } else if (std::string(state) == "paused") {
            std::vector<BYTE> last = frame;
            g_HeldPicture.SendFrame(last.data(), kSource);
        } else {
            CPixImage still;
            still.CreateFromArray(frame.data(), DWORD(kSource.width), DWORD(kSource.height), 24,
                                  DWORD(FrameStride(kSource.width)), false);
            g_HeldPicture.SendStill(still);
        }
        std::vector<double> buffers, pictures;
        int without = 0, missed = 0;
        for (int round = 0; round < kRounds; ++round) {
            const FirstFrames first = StartConsumer(camera.Node(), kConsumerSizes[round % std::size(kConsumerSizes)]);
            if (first.firstBufferMs >= 0) buffers.push_back(first.firstBufferMs);
            if (first.firstPictureMs >= 0) pictures.push_back(first.firstPictureMs);
            else ++missed;
            without += first.withoutPicture;
        }
        playing = false;
        if (source.joinable()) source.join();
        g_HeldPicture.Drop();
        const bool live = std::string(state) == "playing";
        std::printf("%-8s %14.1f %14.1f %12.1f %8s %8d\n", state, Percentile(buffers, 0.5), Percentile(pictures, 0.5),
                    Percentile(pictures, 0.9), live ? "<= 33.3" : "<= 100", without);
        if (missed != 0) status = 1;
    }
    std::printf("\nbuffer: to the first buffer of any content; picture: to the first that shows the picture\n"
                "without: buffers before the picture, all consumers together (goal 0)\n");
    std::printf("goal: the picture's median within one frame interval while playing, within 100 ms otherwise\n");
    g_HeldPicture.EndWatch();
    CloseHandle(g_hDriver.exchange(INVALID_HANDLE_VALUE));
    return status;
}
