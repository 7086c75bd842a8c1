// The one safe write of the program's files: the old or the new file, whole,
// whatever fails; a file its owner made read-only is never replaced.
#include "platform/system/safe_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "temp_files.h"

#if !defined(_WIN32)
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "small_disk.h"
#endif

namespace fs = std::filesystem;

namespace {

// kOld and kNew differ in text and length, so reading the file back shows which of the two whole
// versions is on disk.
const std::string kOld = "[Settings]\nGroup=A\n";
const std::string kNew = "[Settings]\nGroup=B\nTimeWarn=False\n";

// The first write and the replacement both report Written, and afterwards the folder holds only
// the target name, so nothing used on the way to the new file may be left beside it.
TEST(SafeFileTest, CreatesAndReplacesWholeFiles) {
    TempDir dir("vk-safe-");
    const fs::path file = dir.Path() / "VelmKronvex-M.conf";
    EXPECT_EQ(WriteFileAtomically(file.string(), kOld), WriteResult::Written);
    EXPECT_EQ(ReadFile(file), kOld);
    EXPECT_EQ(WriteFileAtomically(file.string(), kNew), WriteResult::Written);
    EXPECT_EQ(ReadFile(file), kNew);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"VelmKronvex-M.conf"}));
    // A folder that is missing is not made here.
    EXPECT_EQ(WriteFileAtomically((dir.Path() / "missing" / "f").string(), kNew), WriteResult::CannotCreate);
}

// A file made read-only (on Windows, its read-only attribute) is left as it is.
TEST(SafeFileTest, ReadOnlyFileIsLeftAlone) {
    TempDir dir("vk-safe-");
    const fs::path file = dir.Path() / "VelmKronvex-M.conf";
    WriteFile(file, kOld);
    // Read bits only, for owner, group and others: the write must report CannotCreate and leave
    // the contents and folder listing as they were, and giving the owner write back then lets the
    // same write through.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(WriteFileAtomically(file.string(), kNew), WriteResult::CannotCreate);
    EXPECT_EQ(ReadFile(file), kOld);
    EXPECT_EQ(Entries(dir.Path()), (std::set<std::string>{"VelmKronvex-M.conf"}));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(WriteFileAtomically(file.string(), kNew), WriteResult::Written);
    EXPECT_EQ(ReadFile(file), kNew);
}

#if !defined(_WIN32)

// Masks to the permission bits, set-id and sticky bits included; a failed stat yields 0, so a file
// that does not exist compares as mode 0.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// One row of the mode table: before is the mode given to an existing file, access is passed to the
// write, and after is the mode expected once the write returns.
struct ModeCase {
    const char* name;
    std::optional<mode_t> before;  // nothing: no file yet
    NewFileAccess access;
    WriteResult result;
    mode_t after;
};

// The owner's write bit decides, for every user: the administrator, whom the
// system lets write any file, is refused a read-only file all the same.
const ModeCase kModeCases[] = {
    {"new file, usual", std::nullopt, NewFileAccess::Usual, WriteResult::Written, 0640},
    {"new file, owner only", std::nullopt, NewFileAccess::OwnerOnly, WriteResult::Written, 0600},
    {"existing file keeps its mode", 0664, NewFileAccess::Usual, WriteResult::Written, 0664},
    {"existing file, owner only", 0664, NewFileAccess::OwnerOnly, WriteResult::Written, 0600},
    {"owner-only file stays so", 0600, NewFileAccess::OwnerOnly, WriteResult::Written, 0600},
    {"read-only file is refused", 0444, NewFileAccess::Usual, WriteResult::CannotCreate, 0444},
    {"owner read-only file is refused", 0400, NewFileAccess::OwnerOnly, WriteResult::CannotCreate, 0400},
    {"file writable by others only is refused", 0066, NewFileAccess::Usual, WriteResult::CannotCreate, 0066},
};

TEST(SafeFileTest, PermissionsAreKeptAndReadOnlyFilesRefused) {
    // With umask 027 a usual new file is expected at 0640 and an owner-only one at 0600; the old
    // mask is put back after the loop.
    const mode_t previousMask = umask(027);
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.name);
        TempDir dir("vk-safe-");
        const fs::path file = dir.Path() / "VelmKronvex-M.conf";
        // The existing file's inode is kept so a refused write can be shown to leave that very
        // file in place, not a copy with the same text.
        ino_t inode = 0;
        if (c.before) {
            WriteFile(file, kOld);
            ASSERT_EQ(chmod(file.c_str(), *c.before), 0);
            struct stat info {};
            ASSERT_EQ(stat(file.c_str(), &info), 0);
            inode = info.st_ino;
        }
        EXPECT_EQ(WriteFileAtomically(file.string(), kNew, c.access), c.result);
        EXPECT_EQ(ModeOf(file), c.after);
        if (c.result == WriteResult::CannotCreate) {
            EXPECT_EQ(ReadFile(file), kOld);
            struct stat info {};
            ASSERT_EQ(stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_ino, inode);
        } else {
            EXPECT_EQ(ReadFile(file), kNew);
        }
        // Refused or written, the folder must hold exactly one entry, so nothing else is left
        // behind.
        EXPECT_EQ(Entries(dir.Path()).size(), 1u);
    }
    umask(previousMask);
}

// Root replaces a 0600 file owned by the user nobody; the result must still carry nobody's user,
// group and mode, not root's. Skipped unless run as root where that user exists.
TEST(SafeFileTest, AdministratorLeavesAnotherUsersFileTheirs) {
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root and the user \"nobody\"";
    TempDir dir("vk-safe-");
    const fs::path file = dir.Path() / "VelmKronvex-M.conf";
    WriteFile(file, kOld);
    ASSERT_EQ(chown(file.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    EXPECT_EQ(WriteFileAtomically(file.string(), kNew), WriteResult::Written);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_gid, nobody->pw_gid);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadFile(file), kNew);
}

// A real file system with little room: any free space below what the new
// file needs fails the write, and the old file stays whole.
TEST(SafeFileTest, FullDiskLeavesTheOldFileWhole) {
    SmallDisk disk(64 * 1024);
    if (!disk.Ready()) GTEST_SKIP() << disk.Why();
    const uint64_t block = disk.BlockSize();
    const fs::path file = fs::path(disk.Folder()) / "VelmKronvex-M.conf";
    const std::string old = kOld + std::string(3000, 'o') + "\n";
    // The new text is four blocks plus 100 bytes and so needs a fifth block: with 4096-byte blocks
    // it is 16,484 bytes, more than any of the 4, 3, 2, 1 or 0 free blocks tried below.
    const std::string bigger(static_cast<size_t>(4 * block + 100), 'n');
    WriteFile(file, old);
    // Counts down from 4 to 0; the loop ends when the unsigned count wraps past 0 to its largest
    // value.
    for (uint64_t freeBlocks = 4; freeBlocks != uint64_t(-1); --freeBlocks) {
        SCOPED_TRACE(std::to_string(freeBlocks) + " blocks free");
        ASSERT_TRUE(disk.LeaveFree(freeBlocks * block));
        EXPECT_EQ(WriteFileAtomically(file.string(), bigger), WriteResult::WriteFailed);
        EXPECT_EQ(ReadFile(file), old);
        // Free space must come back to exactly what was left, so a failed write holds on to no
        // space.
        EXPECT_EQ(disk.FreeBytes(), freeBlocks * block);
        for (const std::string& name : Entries(disk.Folder()))
            EXPECT_TRUE(name == file.filename() || name.rfind("filler-", 0) == 0) << name;
    }
    // With room enough the same write is made.
    for (const std::string& name : Entries(disk.Folder())) {
        // Removing the filler files gives the space back, so the same text now fits.
        if (name.rfind("filler-", 0) == 0) fs::remove(fs::path(disk.Folder()) / name);
    }
    EXPECT_EQ(WriteFileAtomically(file.string(), bigger), WriteResult::Written);
    EXPECT_EQ(ReadFile(file), bigger);
}

#endif

}  // namespace
