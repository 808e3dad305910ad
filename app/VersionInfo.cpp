/*
 * Reads the installed program's and driver's file versions into one process-wide VersionInfo,
 * packing each as four bytes in a DWORD, and parses an update server's reply into the latest
 * version and two further values. GetInstance builds the instance once under a mutex and never
 * frees it, while Existing only returns it if it has already been built. Failures while reading
 * throw a heap CGenericException, which callers catch by pointer and Delete. A reply's first word
 * always goes to the shared UpdateReplyToken, even when the rest of the reply does not parse.
 */
#include "app/VersionInfo.h"

#include "app/FileVersion.h"
#include "app/GenericException.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

UpdateReplyToken g_updateReplyToken;

namespace {

std::mutex g_instanceMutex;
// Atomic so that GetInstance can return an instance that is already built without taking the
// mutex.
std::atomic<VersionInfo*> g_instance{nullptr};

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

[[noreturn]] void Fail(const std::string& what)
{
    // Thrown by pointer, MFC style: catchers take CException* and must call Delete.
    throw new CGenericException(what.c_str());
}

// The short form of an existing file's path, which the version calls are given.
std::string ShortPath(const std::string& path)
{
    char shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    // A result at or above the buffer size means the buffer was too small and the call returned
    // the size it needed.
    if (length == 0 || length >= sizeof shortPath)
        Fail("Cannot get the short path of " + path + ".");
    return std::string(shortPath, length);
}

// Reads a hexadecimal number after optional white space; false when there is none or it does not
// fit 32 bits.
bool ReadHex(const char*& cursor, const char* end, DWORD& value)
{
    while (cursor < end && std::isspace(static_cast<unsigned char>(*cursor)))
        ++cursor;
    // Base 16 with no "0x" prefix and no sign. With "0x1A", the 0 is read and the cursor stops at
    // 'x', so the next read fails. A value past 32 bits gives result_out_of_range.
    const auto [next, error] = std::from_chars(cursor, end, value, 16);
    if (error != std::errc())
        return false;
    cursor = next;
    return true;
}

} // namespace

DWORD PackVersion(int first, int second, int third, int fourth)
{
    // Each part keeps only its low 8 bits, so (1,2,3,4) packs to 0x01020304 and a part of 300
    // becomes 44.
    return static_cast<DWORD>(first & 0xFF) << 24 | static_cast<DWORD>(second & 0xFF) << 16 |
           static_cast<DWORD>(third & 0xFF) << 8 | static_cast<DWORD>(fourth & 0xFF);
}

std::string FormatVersion(DWORD version)
{
    char text[24];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(version >> 24 & 0xFF),
                  static_cast<int>(version >> 16 & 0xFF), static_cast<int>(version >> 8 & 0xFF),
                  static_cast<int>(version & 0xFF));
    return text;
}

std::string UpdateReplyToken::Get() const
{
    std::lock_guard lock(m_mutex);
    return m_word;
}

void UpdateReplyToken::Set(std::string_view word)
{
    std::lock_guard lock(m_mutex);
    // A longer word is cut to kMaxLength characters.
    m_word.assign(word.substr(0, kMaxLength));
}

VersionInfo& VersionInfo::GetInstance()
{
    if (VersionInfo* existing = g_instance.load())
        return *existing;
    std::lock_guard lock(g_instanceMutex);
    // Checked again under the lock, so two threads that both saw null build only one instance.
    if (VersionInfo* existing = g_instance.load())
        return *existing;
    // Kept for the life of the process: the update thread may still read it while the program ends.
    auto* created = new VersionInfo;
    g_instance = created;
    return *created;
}

VersionInfo* VersionInfo::Existing()
{
    return g_instance.load();
}

VersionInfo::VersionInfo()
{
    ReadVersions();
    g_updateReplyToken.Set({});
}

DWORD VersionInfo::ReadFileVersion(const char* path)
{
    VS_FIXEDFILEINFO info{};
    if (!ReadFixedVersion(path, info))
        Fail(std::string("Cannot read the version of ") + path + ".");
    const VersionParts parts = ProductVersion(info);
    return PackVersion(parts.major, parts.minor, parts.third, parts.fourth);
}

std::string VersionInfo::FindDriverFile()
{
    char folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder)
        Fail("Cannot get the system folder.");
    // The system folder is tried first, then system32 under the Windows folder. An empty result
    // means neither has the driver.
    std::string driver = std::string(folder, length) + "/drivers/zelvante.sys";
    if (FileExists(driver))
        return driver;
    const UINT windowsLength = GetWindowsDirectoryA(folder, sizeof folder);
    if (windowsLength == 0 || windowsLength >= sizeof folder)
        Fail("Cannot get the Windows folder.");
    driver = std::string(folder, windowsLength) + "/system32/drivers/zelvante.sys";
    return FileExists(driver) ? driver : std::string();
}

void VersionInfo::ReadVersions()
{
    const std::string program = ProgramPath();
    if (program.empty())
        Fail("Cannot get the program's path.");
    m_programVersion = ReadFileVersion(ShortPath(program).c_str());
    const std::string driver = FindDriverFile();
    // Without a driver file, m_driverVersion is not set here.
    if (!driver.empty())
        m_driverVersion = ReadFileVersion(ShortPath(driver).c_str());
}

bool VersionInfo::ParseUpdateReply(const char* text)
{
    const std::string_view reply = text ? text : "";
    const std::size_t space = reply.find(' ');
    // A reply without a space becomes the token whole. For example, "abc 1020304 5 6" sets the
    // token "abc", latest 0x01020304, and the values 5 and 6.
    g_updateReplyToken.Set(reply.substr(0, space));
    if (space == std::string_view::npos)
        return false;
    const char* cursor = reply.data() + space + 1;
    const char* end = reply.data() + reply.size();
    DWORD latest = 0;
    DWORD values[2] = {};
    // The members change only when all three numbers are read, so a short reply leaves the earlier
    // values in place.
    if (!ReadHex(cursor, end, latest) || !ReadHex(cursor, end, values[0]) || !ReadHex(cursor, end, values[1]))
        return false;
    m_latestVersion = latest;
    m_replyValues[0] = values[0];
    m_replyValues[1] = values[1];
    return true;
}
