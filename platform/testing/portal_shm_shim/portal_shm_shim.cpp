// Preloaded into xdg-desktop-portal-wlr 0.7 for the Wayland desktop tests. That backend wants a
// DMA-BUF screencopy format once its own ScreenCast version is 3 or more, and a compositor drawing
// in software (the headless test compositor) has none, so Start fails. Lowering the version it
// publishes, before it publishes it, makes it capture through shared memory; clients still see
// the front end's own version.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// sd-bus's vtable entry, as its public header lays it out.
struct VtableEntry {
    std::uint64_t type : 8;
    std::uint64_t flags : 56;
    union {
        struct {
            std::size_t elementSize;
        } start;
        struct {
            const char* member;
            const char* signature;
            void* get;
            void* set;
            std::size_t offset;
        } property;
    } x;
};

constexpr std::uint64_t kStart = '<';
constexpr std::uint64_t kEnd = '>';
constexpr std::uint64_t kProperty = 'P';
constexpr std::uint32_t kSharedMemoryVersion = 2;

void LowerVersion(const VtableEntry* vtable, void* userdata)
{
    if (vtable == nullptr || userdata == nullptr || vtable->type != kStart)
        return;
    const std::size_t step = vtable->x.start.elementSize;
    if (step < sizeof(VtableEntry))
        return;
    for (auto* entry = reinterpret_cast<const VtableEntry*>(reinterpret_cast<const char*>(vtable) + step);
         entry->type != kEnd; entry = reinterpret_cast<const VtableEntry*>(reinterpret_cast<const char*>(entry) + step)) {
        if (entry->type != kProperty || entry->x.property.get != nullptr || entry->x.property.member == nullptr ||
            std::strcmp(entry->x.property.member, "version") != 0)
            continue;
        auto* version = reinterpret_cast<std::uint32_t*>(static_cast<char*>(userdata) + entry->x.property.offset);
        if (*version > kSharedMemoryVersion)
            *version = kSharedMemoryVersion;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) int sd_bus_add_object_vtable(void* bus, void** slot, const char* path,
                                                                           const char* interface,
                                                                           const VtableEntry* vtable, void* userdata)
{
    using Real = int (*)(void*, void**, const char*, const char*, const VtableEntry*, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "sd_bus_add_object_vtable"));
    if (interface != nullptr && std::strcmp(interface, "org.freedesktop.impl.portal.ScreenCast") == 0)
        LowerVersion(vtable, userdata);
    return real ? real(bus, slot, path, interface, vtable, userdata) : -38; // -ENOSYS
}
