#include "platform/win32/writable_program_folder.h"

#include "platform/win32/modules.h"
#include "platform/win32/zv_root.h"

#include <fcntl.h>
#include <unistd.h>

namespace zv::win32 {

std::string WritableProgramFolder()
{
    const std::string folder = ProgramFolder();
    return folder.empty() ? std::string() : WritableFolderFor(folder);
}

std::string WritableFolderFor(const std::string& programFolder)
{
    // Asked with the effective ids, as the writes will be made; a read-only mount says no to all.
    if (::faccessat(AT_FDCWD, programFolder.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return programFolder;
    return ZvFolder("VirtualStore" + programFolder);
}

} // namespace zv::win32
