// Snapshot file names, the user id in them, which files count as unsaved, and free names.
#include "capture/SnapshotFiles.h"
#include "platform/win32/testing/temp_zv_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Builds a SYSTEMTIME with only the seven date and time fields set; the weekday stays zero, so the
// names below depend on these fields alone.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD ms)
{
    SYSTEMTIME time{};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    time.wMilliseconds = ms;
    return time;
}

TEST(SnapshotFiles, NamesCarryTheSafeUserIdAndTheUtcTime)
{
    struct Case {
        std::string userId;
        SYSTEMTIME time;
        std::string name;
    };
    // Worked example: user "123" at 14:05:09.007 on 8 December 2026 gives "123", then day 08,
    // month 12, year 2026, hour 14, minute 05, second 09 and four-digit milliseconds 0007. An
    // empty id leaves only the time, and slashes, dots, spaces, backslashes, colons and wildcards
    // are dropped from the id.
    const std::vector<Case> cases = {
        {"123", At(2026, 12, 8, 14, 5, 9, 7), "123081220261405090007.jpg"},
        {"", At(2027, 1, 31, 0, 0, 0, 999), "310120270000000999.jpg"},
        {"../../etc/x", At(2026, 2, 3, 4, 5, 6, 10), "etcx030220260405060010.jpg"},
        {"a b\\c:d*?", At(2026, 2, 3, 4, 5, 6, 10), "abcd030220260405060010.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.name, SnapshotFileName(FileNameSafeUserId(c.userId), c.time)) << c.userId;
}

TEST(SnapshotFiles, OnlyFilesOfTheSnapshotFolderAreUnsaved)
{
    const std::string folder = "/home/u/Shotbox/~Temp~SnapShots";
    // A "/./" inside the folder still counts as that folder. A subfolder, a same-named folder
    // elsewhere, the parent folder and an empty path do not.
    const std::vector<std::pair<std::string, bool>> cases = {
        {folder + "/1.jpg", true},
        {"/home/u/Shotbox/~Temp~SnapShots/./2.jpg", true},
        {"/home/u/Pictures/~Temp~SnapShots/1.jpg", false},
        {"/home/u/~Temp~Holiday/1.jpg", false},
        {folder + "/inner/1.jpg", false},
        {"/home/u/Shotbox/1.jpg", false},
        {"", false},
    };
    for (const auto& [path, unsaved] : cases)
        EXPECT_EQ(unsaved, IsTemporaryImage(path, folder)) << path;
}

TEST(SnapshotFiles, FreePathsStepAroundTakenAndExistingNames)
{
    zv::win32::testing::TempZvRoot root;
    const std::string folder = root.Path();
    std::ofstream(folder + "/a.jpg");
    std::ofstream(folder + "/a-2.jpg");
    // With false, an existing a.jpg comes back unchanged. With true, existing files are stepped
    // around: a-2 is skipped as well, giving a-3. A name in the taken list is avoided even when no
    // such file exists, giving b-2.
    EXPECT_EQ(folder + "/a.jpg", FreePath(folder, "a.jpg", {}, false));
    EXPECT_EQ(folder + "/a-3.jpg", FreePath(folder, "a.jpg", {}, true));
    EXPECT_EQ(folder + "/b-2.jpg", FreePath(folder, "b.jpg", {folder + "/b.jpg"}, false));
    EXPECT_EQ(folder + "/a-3.jpg", FreePath(folder, "a.jpg", {folder + "/a.jpg"}, true));
}

TEST(SnapshotFiles, TheFolderIsMadeOnceAndListedAsHiddenOnce)
{
    zv::win32::testing::TempZvRoot root;
    const std::string folder = SnapshotFolderOf(root.Path());
    // The second call must also succeed, and it must not add a second line to .hidden.
    ASSERT_TRUE(EnsureSnapshotFolder(folder));
    ASSERT_TRUE(EnsureSnapshotFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    std::ifstream hidden(root.Path() + "/.hidden");
    std::string all((std::istreambuf_iterator<char>(hidden)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(kSnapshotFolderName) + "\n", all);

    const std::string blocked = root.Path() + "/blocked/" + kSnapshotFolderName;
    std::filesystem::create_directories(root.Path() + "/blocked");
    // A plain file at the folder's path and a missing parent both make it fail.
    std::ofstream(blocked) << "not a folder";
    EXPECT_FALSE(EnsureSnapshotFolder(blocked));
    EXPECT_FALSE(EnsureSnapshotFolder(root.Path() + "/missing/parent/" + kSnapshotFolderName));
}

} // namespace
