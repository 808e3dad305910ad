/*
 * Unpacks the driver's INF and SYS resources from the running module into a new temporary folder,
 * next to an empty catalogue file, and deletes them again afterwards. ExtractDriverFiles builds
 * the three paths and writes each file through WriteResourceFile or WriteWholeFile. On any failure
 * it passes what it built to DeleteDriverFiles, so the caller ends up with all three files or with
 * none.
 */
#include "app/driverinstall/DriverFiles.h"

#include "platform/win32/files.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/paths.h"
#include "platform/win32/resources.h"

#include <cstdlib>
#include <unistd.h>

namespace {

// Writes `size` bytes (none for a null `data`) to a new file; false with nothing left behind.
bool WriteWholeFile(const std::string& path, const void* data, DWORD size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A zero size succeeds without calling WriteFile, which is how the empty catalogue is made
    // from a null pointer. A short write counts as a failure.
    const bool ok = size == 0 || (WriteFile(file, data, size, &written, nullptr) && written == size);
    CloseHandle(file);
    // CREATE_ALWAYS has already created or truncated the file, so a failed write deletes it rather
    // than leave a partial copy behind.
    if (!ok) DeleteFileA(path.c_str());
    return ok;
}

bool WriteResourceFile(WORD id, const char* type, const std::string& path)
{
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    // Each step runs only when the one before it produced something. A missing or zero-length
    // resource therefore yields no data, returns false and never creates the file.
    const DWORD size = resource ? SizeofResource(nullptr, resource) : 0;
    HGLOBAL loaded = size ? LoadResource(nullptr, resource) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data && WriteWholeFile(path, data, size);
}

}  // namespace

int ExtractDriverFiles(DriverFiles* files)
{
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    // Zero means the call failed. A length at or beyond the buffer size means the path did not
    // fit, so nothing in the buffer can be used.
    if (length == 0 || length >= sizeof temp) return 0;
    // A folder of our own: nobody else can plant or swap the files between writing and installing.
    std::string folder = std::string(temp, length) + "zelvante-XXXXXX";
    // mkdtemp replaces the trailing X's in the string's own buffer and creates the folder with
    // mode 0700; null means no folder was made.
    if (!::mkdtemp(folder.data())) return 0;
    DriverFiles written{folder, folder + "/zelvante.inf", folder + "/zelvante.sys"};
    if (!WriteResourceFile(kDriverInfResource, "INF", written.infPath) ||
        !WriteResourceFile(kDriverSysResource, "SYS", written.driverPath) ||
        !WriteWholeFile(folder + "/zelvante.cat", nullptr, 0)) {
        // `written` already names the folder, so the files not yet written simply fail to delete,
        // and the folder is then removed.
        DeleteDriverFiles(written);
        return 0;
    }
    *files = written;
    return 1;
}

void DeleteDriverFiles(const DriverFiles& files)
{
    // An empty folder means nothing was ever created. The early return avoids deleting names that
    // would resolve against the current directory.
    if (files.folder.empty()) return;
    DeleteFileA(files.infPath.c_str());
    DeleteFileA(files.driverPath.c_str());
    DeleteFileA((files.folder + "/zelvante.cat").c_str());
    ::rmdir(files.folder.c_str());
}
