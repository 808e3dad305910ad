// A consumer of the shared video and audio buffers in a process of its own, for the tests. Each
// command needs its block and the block's mutex to exist already. Exits 0 on success.
//   shared_buffer_consumer set-mask <mask>     sets the video buffer's request mask
//   shared_buffer_consumer dump <slot> <file>  writes the video slot's bytes to the file
//   shared_buffer_consumer audio               maps the whole audio buffer
#include "capture/VideoSlots.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/last_error.h"
#include "platform/win32/mutexes.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

BYTE* OpenBlock(const char* mutexName, const char* mappingName, DWORD bytes)
{
    if (!CreateMutexA(nullptr, FALSE, mutexName) || GetLastError() != ERROR_ALREADY_EXISTS)
        return nullptr;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, mappingName);
    return mapping ? static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes)) : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "audio")
        return OpenBlock("ZelvanteAudioBufferMutex", "ZelvanteAudioBuffer", kAudioBufferBytes) ? 0 : 2;
    BYTE* view = OpenBlock("ZelvanteVideoBufferMutex", "ZelvanteVideoBuffer", kVideoBufferBytes);
    if (!view)
        return 2;
    if (command == "set-mask" && argc == 3) {
        const auto mask = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 0));
        for (int i = 0; i < 4; ++i)
            view[i] = static_cast<BYTE>(mask >> (8 * i));
        return 0;
    }
    const int slot = argc == 4 ? std::atoi(argv[2]) : -1;
    if (command != "dump" || slot < 0 || slot >= kVideoSlotCount)
        return 1;
    std::ofstream file(argv[3], std::ios::binary);
    file.write(reinterpret_cast<const char*>(view + kVideoSlotOffsets[slot]), g_nFormatBytes[slot]);
    return file.good() ? 0 : 1;
}
