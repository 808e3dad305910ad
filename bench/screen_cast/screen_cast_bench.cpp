// One captured desktop frame at 1920x1080 into the screen context's surface, three ways: the
// Wayland screen cast's reader (the newest PipeWire buffer, shared memory from the compositor's
// portal), the X screen's reader, and one plain copy of a frame's bytes for scale.
#include "platform/gdi/screen_surface.h"
#include "platform/testing/private_wayland_desktop.h"
#include "platform/user/gtk/portal_screen_reader.h"
#include "platform/user/gtk/x_screen_reader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The whole 1920x1080 surface; every read below asks for this rectangle.
constexpr RECT kWhole{0, 0, kWidth, kHeight};

std::unique_ptr<zv::gdi::Surface> ScreenSizedSurface()
{
    // Bgrx32 holds four bytes a pixel, so one frame is 1920 × 1080 × 4 = 8,294,400 bytes, the
    // figure each benchmark reports per iteration.
    return zv::gdi::Surface::Create(kWidth, kHeight, zv::gdi::PixelFormat::Bgrx32, zv::gdi::RowOrder::TopDown, 4);
}

void BM_PlainCopy(benchmark::State& state)
{
    std::vector<BYTE> frame(static_cast<std::size_t>(kWidth) * kHeight * 4, 0x5A);
    auto surface = ScreenSizedSurface();
    for (auto _ : state) {
        std::memcpy(surface->Bits(), frame.data(), frame.size());
        // Together with ClobberMemory, this keeps the compiler from dropping the copy as a store
        // nobody reads.
        benchmark::DoNotOptimize(surface->Bits());
        benchmark::ClobberMemory();
    }
    // The bytes-per-iteration total lets the report show throughput next to the time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMicrosecond);

void BM_ScreenCastReader(benchmark::State& state)
{
    zv::testing::PrivatePipeWire session;
    // Without a private PipeWire session the benchmark is skipped with the session's error rather
    // than failing.
    if (!session.Start()) {
        state.SkipWithError(("no private PipeWire: " + session.Error()).c_str());
        return;
    }
    zv::testing::PrivateWaylandDesktop desktop(session);
    zv::testing::WaylandDesktopOptions options;
    options.width = kWidth;
    options.height = kHeight;
    if (!desktop.Start(options)) {
        state.SkipWithError(("no Wayland desktop: " + desktop.Error()).c_str());
        return;
    }
    // Set before the reader is created, so the reader sees the private session's bus; it is
    // removed at the end, after the reader is gone.
    setenv("DBUS_SESSION_BUS_ADDRESS", session.Environment().at("DBUS_SESSION_BUS_ADDRESS").c_str(), 1);
    auto surface = ScreenSizedSurface();
    auto reader = std::make_unique<zv::user::gtk::PortalScreenReader>();
    // The first frame: the portal answers, then the screen must change for a frame to come.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool flip = false;
    // Read fails until the cast delivers a frame; each pass repaints the background and waits 20
    // ms, giving up after 20 s or once TakeScreenFailure reports a failure.
    while (!reader->Read(*surface, kWhole)) {
        if (std::chrono::steady_clock::now() > deadline || !zv::gdi::TakeScreenFailure().empty()) {
            state.SkipWithError("the screen cast gave no frame");
            return;
        }
        // flip alternates, the first pass choosing #2040c0 and the next #c04020, so every pass
        // changes the screen.
        desktop.SetBackground((flip = !flip) ? "#2040c0" : "#c04020");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Only reads after the first frame are timed; one failed read ends the run with an error.
    for (auto _ : state) {
        if (!reader->Read(*surface, kWhole)) {
            state.SkipWithError("a read failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
    // The reader is released before the variable is unset, so it never outlives the bus address it
    // was created with.
    reader.reset();
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
BENCHMARK(BM_ScreenCastReader)->Unit(benchmark::kMicrosecond);

void BM_XScreenReader(benchmark::State& state)
{
    const char* display = std::getenv("DISPLAY");
    // Connect is tried only when DISPLAY is set and not empty; otherwise the reader stays null and
    // the benchmark is skipped.
    std::unique_ptr<zv::user::gtk::XScreenReader> reader =
        display && *display ? zv::user::gtk::XScreenReader::Connect() : nullptr;
    if (!reader) {
        state.SkipWithError("no X display (run under xvfb-run -s \"-screen 0 1920x1080x24\")");
        return;
    }
    auto surface = ScreenSizedSurface();
    for (auto _ : state) {
        if (!reader->Read(*surface, kWhole, POINT{0, 0})) {
            state.SkipWithError("a read failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_XScreenReader)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
