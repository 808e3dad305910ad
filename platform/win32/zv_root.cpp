/*
 * Works out the root folder of the emulated machine from ZV_ROOT, or from XDG_DATA_HOME and HOME,
 * reading the environment on every call. ZvRoot feeds ZvFolder, which creates folders on demand;
 * EnsureMachineFolders and MachineFolderWriteError build on ZvFolder, and ZvShmPrefix hashes the
 * root string so each root gets its own name prefix.
 */
#include "platform/win32/zv_root.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv::win32 {

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/tmp";
}

std::string WithoutTrailingSlashes(std::string path)
{
    // size > 1 keeps a lone / as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// mkdir -p; true when the folder exists afterwards.
bool MakeFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) {
        errno = error.value();
        return false;
    }
    struct stat info {};
    // The path is checked with stat afterwards, so something at the path that is not a folder
    // fails with ENOTDIR.
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::uint64_t Fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Each byte is xored in and then multiplied, so different root strings give different prefixes
    // with high likelihood.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

std::string DefaultZvRoot()
{
    // A relative XDG_DATA_HOME is to be ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base = (data && data[0] == '/') ? data : HomeFolder() + "/.local/share";
    return WithoutTrailingSlashes(base) + "/zelvante";
}

std::string ZvRoot()
{
    std::string root;
    if (const char* value = std::getenv("ZV_ROOT"); value && *value)
        root = value;
    else
        root = DefaultZvRoot();
    std::error_code error;
    // When absolute fails, the root is kept as given.
    const std::filesystem::path absolute = std::filesystem::absolute(root, error);
    if (!error)
        root = absolute.lexically_normal().string();
    return WithoutTrailingSlashes(root);
}

std::string ZvFolder(std::string_view relative)
{
    std::string path = ZvRoot();
    if (!relative.empty()) {
        path += '/';
        path += relative;
    }
    return MakeFolders(path) ? path : std::string();
}

bool EnsureMachineFolders()
{
    // create_directories also makes parents, so these four also give windows and windows/system32.
    for (const char* folder : {"windows/system32/drivers", "windows/inf", "tmp", "run"}) {
        if (ZvFolder(folder).empty())
            return false;
    }
    return true;
}

int MachineFolderWriteError()
{
    if (!EnsureMachineFolders())
        return errno;
    // A file of its own, so that two programs starting at once do not meet in it.
    const std::string probe = ZvRoot() + "/run/.write-check-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    // A whole 4096-byte block is written, so a disk that is full fails here rather than at a
    // program's first write.
    const char block[4096] = {};
    int error = 0;
    const ssize_t written = ::write(fd, block, sizeof block);
    if (written < 0)
        error = errno;
    else if (written != static_cast<ssize_t>(sizeof block))
        error = ENOSPC; // the disk ran out within the block
    // An error from close is kept only when the write itself succeeded.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(probe.c_str());
    return error;
}

std::string ZvShmPrefix()
{
    // Forty bytes hold /zv-, sixteen hex digits, the trailing - and the NUL.
    char text[40];
    std::snprintf(text, sizeof text, "/zv-%016llx-", static_cast<unsigned long long>(Fnv1a(ZvRoot())));
    return text;
}

} // namespace zv::win32
