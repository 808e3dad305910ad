/*
 * Mirrors values of the Windows Run key into XDG autostart desktop entries, one file per value
 * name. IsRunKeyPath lets a caller recognise the key. MirrorRunValueSet and MirrorRunValueDeleted
 * map a name to a file under AutostartFolder through AutostartEntryPath. AutostartEntryText builds
 * the entry through AutostartExec, which splits off the program, resolves it with FindProgram and
 * quotes every word. Entries are replaced through a temporary file and a rename, and failures only
 * go to standard error. HOME, XDG_CONFIG_HOME and ZV_ROOT are read anew on each call.
 */
#include "platform/win32/run_key_autostart.h"

#include "platform/win32/modules.h"
#include "platform/win32/processes.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_tree.h"
#include "platform/win32/zv_root.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace zv::win32 {
namespace {

// IsRunKeyPath compares this element by element with SameRegistryName, so the path must have
// exactly six parts with the hive spelled out in full.
constexpr std::array<std::string_view, 6> kRunKeyPath = {"HKEY_CURRENT_USER", "Software",       "Microsoft",
                                                         "Windows",           "CurrentVersion", "Run"};
constexpr std::string_view kEntryPrefix = "zelvante-run-";

// Characters that make an Exec argument need quotes.
bool NeedsQuotes(std::string_view word)
{
    // An empty word is quoted too, so it stays an empty argument instead of vanishing; C:\app is
    // quoted because of its backslash.
    return word.empty() || word.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
}

// One Exec argument: quoted when needed (with ", `, $ and \ escaped inside), a literal % doubled.
std::string ExecArgument(std::string_view word)
{
    std::string quoted;
    const bool quote = NeedsQuotes(word);
    if (quote)
        quoted += '"';
    for (const char c : word) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            quoted += '\\';
        quoted += c;
        // A % is doubled whether or not the word is quoted, so 50% off becomes "50%% off".
        if (c == '%')
            quoted += '%';
    }
    if (quote)
        quoted += '"';
    return quoted;
}

// A string value of the entry file: backslashes and line breaks escaped, a leading space kept.
std::string EntryValue(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        // Only a space at index 0 becomes \s; later spaces stay, so " a b" becomes \s a b.
        case ' ': escaped += i == 0 ? "\\s" : " "; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}

// The program of an unquoted command line: the shortest prefix ending before a space that names
// a program, as Windows tries them; else the first word. `rest` gets what follows.
std::string UnquotedProgram(std::string_view line, std::string_view& rest)
{
    // Each space is tried in turn, so the shortest prefix that names a program wins: for
    // C:\Program Files\x.exe -a, C:\Program is tried before C:\Program Files\x.exe. `rest` keeps
    // its leading space.
    for (std::size_t end = line.find(' '); end != std::string_view::npos; end = line.find(' ', end + 1)) {
        if (!FindProgram(std::string(line.substr(0, end))).empty()) {
            rest = line.substr(end);
            return std::string(line.substr(0, end));
        }
    }
    // No prefix ending before a space named a program, so the whole line is tried and nothing is
    // left for `rest`.
    if (!FindProgram(std::string(line)).empty()) {
        rest = {};
        return std::string(line);
    }
    // This last fallback splits at a space or a tab, while the loop above split only at spaces.
    const std::size_t end = line.find_first_of(" \t");
    rest = end == std::string_view::npos ? std::string_view() : line.substr(end);
    return std::string(line.substr(0, end));
}

// The Linux path of a program named on a command line.
std::string ProgramPath(const std::string& name)
{
    // A name FindProgram cannot resolve is passed through ForwardSlashes; a resolved one is made
    // absolute and normalised, or kept as found when absolute fails.
    std::string found = FindProgram(name);
    if (found.empty())
        return ForwardSlashes(name);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(found, error);
    return error ? found : absolute.lexically_normal().string();
}

bool IsDefaultRoot()
{
    // Both sides are normalised strings, so a ZV_ROOT naming the default folder itself adds no env
    // prefix to Exec.
    return ZvRoot() == std::filesystem::path(DefaultZvRoot()).lexically_normal().string();
}

void Report(const char* action, const std::string& path, int error)
{
    std::fprintf(stderr, "registry: cannot %s the autostart entry %s: %s\n", action, path.c_str(),
                 std::strerror(error));
}

} // namespace

bool WriteAutostartEntry(const std::string& path, const std::string& text)
{
    std::error_code error;
    // The parent folder is made first; a failure there returns before any temporary file exists.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) {
        Report("write", path, error.value());
        return false;
    }
    // The process id keeps two processes writing the same entry at once from sharing one temporary
    // file.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        // close flushes the stream, so checking after close also catches a failed flush; EIO is
        // reported when errno is 0.
        if (!out) {
            const int failure = errno ? errno : EIO;
            std::filesystem::remove(temporary, error);
            Report("write", path, failure);
            return false;
        }
    }
    // On failure the old entry, if any, is left untouched and the temporary file is removed.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = errno;
        std::filesystem::remove(temporary, error);
        Report("write", path, failure);
        return false;
    }
    return true;
}

void RemoveAutostartEntry(const std::string& path)
{
    // ENOENT and ENOTDIR mean there was no entry, so only other errors are reported.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR)
        Report("remove", path, errno);
}

bool IsRunKeyPath(const std::vector<std::string>& path)
{
    if (path.size() != kRunKeyPath.size())
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!SameRegistryName(path[i], kRunKeyPath[i]))
            return false;
    }
    return true;
}

std::string AutostartFolder()
{
    // A relative XDG_CONFIG_HOME is to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/autostart";
    // HOME is used only when non-empty; with neither variable the folder is empty and callers skip
    // mirroring.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/autostart";
    return {};
}

std::string AutostartEntryPath(std::string_view name)
{
    const std::string folder = AutostartFolder();
    if (folder.empty() || name.empty())
        return {};
    // Lower case for the registry's case-blind names; every other byte outside [a-z0-9-] as _XX,
    // so two different names never share a file and the file name stays a valid desktop id.
    std::string file(kEntryPrefix);
    // Escaping _ itself keeps the mapping one-to-one: "My App" gives
    // zelvante-run-my_20app.desktop, while a literal _ becomes _5f.
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') {
            file += static_cast<char>(byte - 'A' + 'a');
        } else if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-') {
            file += c;
        } else {
            char escape[4];
            // Four bytes hold the _, two hex digits and the NUL.
            std::snprintf(escape, sizeof escape, "_%02x", byte);
            file += escape;
        }
    }
    return folder + "/" + file + ".desktop";
}

std::string AutostartExec(std::string_view commandLine)
{
    // A line of only spaces and tabs gives an empty Exec, which AutostartEntryText turns into no
    // entry.
    const std::size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    std::string_view line = commandLine.substr(start);
    std::string_view rest;
    std::string program;
    if (line.front() == '"') {
        // "a b" -x gives close 4, program a b and rest " -x"; an unclosed quote makes close npos,
        // so the whole tail is the program and there are no arguments.
        const std::size_t close = line.find('"', 1);
        program = std::string(line.substr(1, close == std::string_view::npos ? close : close - 1));
        rest = close == std::string_view::npos ? std::string_view() : line.substr(close + 1);
    } else {
        program = UnquotedProgram(line, rest);
    }
    if (program.empty())
        return {};
    std::string exec;
    // A non-default root goes through env so the program started at login uses the same ZV_ROOT:
    // /srv/m gives env ZV_ROOT=/srv/m followed by the program.
    if (!IsDefaultRoot())
        exec = "env " + ExecArgument("ZV_ROOT=" + ZvRoot()) + " ";
    exec += ExecArgument(ProgramPath(program));
    // The arguments are split by SplitCommandLine and each requoted, so Windows quoting never
    // reaches the desktop entry as it was written.
    for (const std::string& word : SplitCommandLine(std::string(rest))) {
        exec += ' ';
        exec += ExecArgument(word);
    }
    return exec;
}

std::string AutostartEntryText(std::string_view name, std::string_view commandLine)
{
    const std::string exec = AutostartExec(commandLine);
    if (exec.empty())
        return {};
    // Name and Exec both pass through EntryValue, so a backslash ExecArgument added is doubled
    // again for the file format.
    return "[Desktop Entry]\nType=Application\nName=" + EntryValue(name) + "\nExec=" + EntryValue(exec) + "\n";
}

void MirrorRunValueSet(std::string_view name, DWORD type, const std::vector<BYTE>& data)
{
    const std::string path = AutostartEntryPath(name);
    if (path.empty())
        return;
    // Only a string names a program to start; the stored bytes end at their first NUL, if any.
    std::string commandLine;
    // Any other type leaves commandLine empty, which makes the text empty and removes the entry.
    if (type == REG_SZ) {
        commandLine.assign(data.begin(), data.end());
        // Data without a NUL still ends at its size, since std::string adds its own terminator.
        commandLine.resize(std::strlen(commandLine.c_str()));
    }
    const std::string text = AutostartEntryText(name, commandLine);
    if (text.empty())
        RemoveAutostartEntry(path);
    else
        WriteAutostartEntry(path, text);
}

void MirrorRunValueDeleted(std::string_view name)
{
    const std::string path = AutostartEntryPath(name);
    if (!path.empty())
        RemoveAutostartEntry(path);
}

} // namespace zv::win32
