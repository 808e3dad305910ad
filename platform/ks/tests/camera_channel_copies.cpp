// The channel's table of sizes stands in platform/ks/camera_channel_formats.h alone: a second copy
// kept by hand elsewhere in the system's sources would drift from it unseen. Tests are left out:
// their expected values are written down apart from the code on purpose.
#include "platform/ks/camera_channel_formats.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = ZV_SOURCE_DIR;
const fs::path kChannelHeader = kSourceRoot / "platform/ks/camera_channel_formats.h";

// The decimal numbers of a C++ text in order, digit separators dropped. Digits inside a name or
// inside another literal (hexadecimal, floating) are not numbers of their own.
std::vector<std::uint64_t> NumbersIn(const std::string& text)
{
    std::vector<std::uint64_t> numbers;
    const auto partOfToken = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\'' || c == '.';
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '_') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && partOfToken(text[end])) ++end;
        if (std::isdigit(c)) {
            std::string digits;
            std::size_t at = i;
            for (; at < end && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '\''); ++at)
                if (text[at] != '\'') digits += text[at];
            const std::string suffix = text.substr(at, end - at);
            if (suffix.find_first_not_of("uUlLzZ") == std::string::npos && digits.size() < 19)
                numbers.push_back(std::stoull(digits));
        }
        i = end;
    }
    return numbers;
}

// What of the table a text keeps: the frame bytes of a format, or the sizes of two neighbouring
// formats close together (with at most a few numbers between them, such as a row's bytes).
std::vector<std::string> TableCopiesIn(const std::string& text)
{
    constexpr std::size_t kMostBetween = 3;
    const std::vector<std::uint64_t> numbers = NumbersIn(text);
    std::vector<std::string> found;
    const auto sizeAt = [&](std::size_t at, std::size_t format) {
        return at + 1 < numbers.size() && numbers[at] == kCameraFormatSizes[format].width &&
               numbers[at + 1] == kCameraFormatSizes[format].height;
    };
    for (std::size_t at = 0; at < numbers.size(); ++at) {
        for (std::size_t format = 0; format < kCameraFormatCount; ++format) {
            if (numbers[at] == kCameraFormatSizes[format].FrameBytes())
                found.push_back("the frame bytes of format " + std::to_string(format));
            if (format + 1 == kCameraFormatCount || !sizeAt(at, format)) continue;
            for (std::size_t next = at + 2; next <= at + 2 + kMostBetween; ++next)
                if (sizeAt(next, format + 1)) {
                    found.push_back("the sizes of formats " + std::to_string(format) + " and " +
                                    std::to_string(format + 1));
                    break;
                }
        }
    }
    return found;
}

std::string ReadText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool IsCppSource(const fs::path& path)
{
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".c", ".cc", ".cpp"};
    return kExtensions.count(path.extension().string()) != 0;
}

// Hidden folders, test folders and build trees are not the system's sources.
bool IsLeftOut(const fs::directory_entry& folder)
{
    const std::string name = folder.path().filename().string();
    return name.starts_with('.') || name == "tests" || fs::exists(folder.path() / "CMakeCache.txt");
}

TEST(CameraChannelFormats, NoSourceButTheChannelHeaderKeepsTheTable)
{
    ASSERT_FALSE(TableCopiesIn(ReadText(kChannelHeader)).empty()) << "the scan does not recognise the table itself";
    std::set<std::string> scanned;
    for (auto it = fs::recursive_directory_iterator(kSourceRoot); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && IsLeftOut(*it)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || !IsCppSource(it->path()) || fs::equivalent(it->path(), kChannelHeader))
            continue;
        const std::string relative = fs::relative(it->path(), kSourceRoot).generic_string();
        scanned.insert(relative);
        for (const std::string& copy : TableCopiesIn(ReadText(it->path()))) ADD_FAILURE() << relative << " keeps " << copy;
    }
    // The users of the table are among the sources read.
    for (const char* user :
         {"driver/FrameStore.cpp", "capture/OutputFormats.h", "platform/ks/camera_bridge/camera_offer.cpp"})
        EXPECT_EQ(scanned.count(user), 1u) << user;
}

}  // namespace
