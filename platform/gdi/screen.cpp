/*
 * Keeps one process-wide virtual screen surface, replaced whole by SetScreenSize and handed out as
 * a shared_ptr, so a context keeps drawing on the surface it started with even after a resize. A
 * second mutex guards the optional screen reader and the pending failure reason. RefreshScreen
 * copies the reader out under that mutex and calls it without holding it. LockScreenPixels hands
 * out one function-local recursive mutex for everyone touching the pixels.
 */
#include "platform/gdi/screen.h"

#include <mutex>
#include <string>
#include <utility>

#include "platform/gdi/screen_surface.h"

namespace zv::gdi {
namespace {

struct Screen {
    std::mutex mutex;
    std::shared_ptr<Surface> surface;
};

std::shared_ptr<Surface> NewScreen(int width, int height)
{
    return Surface::Create(width, height, PixelFormat::Bgrx32, RowOrder::TopDown, 4);
}

Screen& TheScreen()
{
    // Built on first use at 1024×768; a function-local static is constructed once, even when
    // several threads call this first.
    static Screen screen{{}, NewScreen(1024, 768)};
    return screen;
}

} // namespace

bool SetScreenSize(int width, int height)
{
    // The new surface is created before the lock is taken, so a failed size leaves the current
    // screen in place and returns false.
    std::shared_ptr<Surface> surface = NewScreen(width, height);
    if (!surface)
        return false;
    Screen& screen = TheScreen();
    std::lock_guard lock(screen.mutex);
    screen.surface = std::move(surface);
    return true;
}

ScreenSize GetScreenSize()
{
    // Holding a copy of the pointer keeps the surface alive while its size is read, even if
    // SetScreenSize swaps it meanwhile.
    const std::shared_ptr<Surface> surface = ScreenSurface();
    return ScreenSize{surface->Width(), surface->Height()};
}

std::shared_ptr<Surface> ScreenSurface()
{
    Screen& screen = TheScreen();
    std::lock_guard lock(screen.mutex);
    return screen.surface;
}

namespace {

std::mutex g_readerMutex;
ScreenReader g_reader;
std::string g_failure; // guarded by g_readerMutex

} // namespace

void SetScreenReader(ScreenReader reader)
{
    std::lock_guard lock(g_readerMutex);
    g_reader = std::move(reader);
}

bool RefreshScreen(Surface& screen, const RECT& area)
{
    ScreenReader reader;
    {
        std::lock_guard lock(g_readerMutex);
        // Copied out and called after the lock is released, so a reader that calls
        // NoteScreenFailure, which takes the same non-recursive mutex, does not deadlock, and
        // SetScreenReader need not wait for a slow read.
        reader = g_reader;
    }
    const RECT inside = IntersectRects(area, screen.Bounds());
    // No reader, or an area wholly outside the surface, counts as success: the pixels are used as
    // they stand.
    if (!reader || inside.right <= inside.left || inside.bottom <= inside.top)
        return true;
    return reader(screen, inside);
}

void NoteScreenFailure(const std::string& reason)
{
    std::lock_guard lock(g_readerMutex);
    g_failure = reason;
}

std::string TakeScreenFailure()
{
    std::lock_guard lock(g_readerMutex);
    // The reason is left empty, so ScreenFailurePending turns false after one take.
    return std::exchange(g_failure, std::string());
}

bool ScreenFailurePending()
{
    std::lock_guard lock(g_readerMutex);
    return !g_failure.empty();
}

std::unique_lock<std::recursive_mutex> LockScreenPixels()
{
    static std::recursive_mutex pixels;
    return std::unique_lock(pixels);
}

} // namespace zv::gdi
