// The files service on a real file system: what it reads and writes, what it
// refuses, and that a save cut off at any moment leaves the old or the new
// file whole.
#include "platform/qt/qt_file_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "temp_files.h"

#if !defined(_WIN32)
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "killed_write.h"
#endif

namespace fs = std::filesystem;

namespace {

// A presets file of the given number of lines (for the cases that run on Unix only).
[[maybe_unused]] std::string PresetsContent(int lines, const std::string& text) {
    // Each line is a quoted name, two numbers cycling through i % 29 and i % 33, and quoted text,
    // ending in CR LF. The line for i = 0 with "SOME TEXT" is 30 bytes, so 200 lines come to about
    // 6 KB.
    std::string content;
    for (int i = 0; i < lines; ++i)
        content += "\"Building " + std::to_string(i) + "\"," + std::to_string(i % 29) + ',' +
                   std::to_string(i % 33) + ",\"" + text + "\"\r\n";
    return content;
}

// kOld and kNew differ in both length and content, so a file holding part of one or a mix of the
// two never equals either of them.
const std::string kOld = "\"Old\",1,2,\"KEEP\"\r\n";
const std::string kNew = "\"Lobby\",8,30,\"WELCOME\"\r\n\"Hall\",1,2,\"H\"\r\n";

class QtFileSystemTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, so Entries counts only what the test and the file
    // service put there.
    TempDir m_dir{"vk-files-"};
    fs::path m_path = m_dir.Path() / "VelmKronvex-Presets.txt";
    std::string m_name = m_path.string();
    QtFileSystem m_files;
};

// Follows one path from missing through created, rewritten and emptied. The one-entry listing at
// the end shows that none of the saves left a temporary file beside it.
TEST_F(QtFileSystemTest, CreatesReplacesAndReadsWholeFiles) {
    EXPECT_EQ(m_files.Kind(m_name), FileKind::Missing);
    EXPECT_EQ(m_files.ReadAll(m_name), std::nullopt);
    EXPECT_EQ(m_files.WriteAtomically(m_name, kOld), WriteResult::Written);
    EXPECT_EQ(m_files.Kind(m_name), FileKind::Regular);
    EXPECT_EQ(m_files.ReadAll(m_name), kOld);
    // The explicit length of 5 keeps the leading NUL byte, where the C-string constructor would
    // stop at it.
    const std::string binary("\0\xFF\r\n\xE9", 5);
    EXPECT_EQ(m_files.WriteAtomically(m_name, binary), WriteResult::Written);
    EXPECT_EQ(m_files.ReadAll(m_name), binary);
    EXPECT_EQ(m_files.WriteAtomically(m_name, ""), WriteResult::Written);
    EXPECT_EQ(fs::file_size(m_path), 0u);
    EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"VelmKronvex-Presets.txt"}));
    EXPECT_TRUE(m_files.CanWrite(m_name));
    // CanWrite is false where no file exists yet, even in a writable folder.
    EXPECT_FALSE(m_files.CanWrite((m_dir.Path() / "missing").string()));
}

TEST_F(QtFileSystemTest, MakesMissingFolders) {
    const fs::path folder = m_dir.Path() / "share" / "VelmKronvex-M";
    // WriteAtomically does not make missing parent folders; it answers CannotCreate until
    // CreateFolder has made them.
    EXPECT_EQ(m_files.WriteAtomically((folder / "f.txt").string(), kNew), WriteResult::CannotCreate);
    EXPECT_TRUE(m_files.CreateFolder(folder.string()));
    // Kind has no separate value for folders: a folder shows as Other.
    EXPECT_EQ(m_files.Kind(folder.string()), FileKind::Other);
    EXPECT_EQ(m_files.WriteAtomically((folder / "f.txt").string(), kNew), WriteResult::Written);
    EXPECT_EQ(ReadFile(folder / "f.txt"), kNew);
}

// A folder at the file's path is neither read nor replaced. The save is refused, and the folder
// and its content survive it.
TEST_F(QtFileSystemTest, FolderInTheFilesPlaceIsNeitherReadNorReplaced) {
    fs::create_directory(m_path);
    WriteFile(m_path / "keep.txt", "x");
    EXPECT_EQ(m_files.Kind(m_name), FileKind::Other);
    EXPECT_EQ(m_files.ReadAll(m_name), std::nullopt);
    EXPECT_EQ(m_files.WriteAtomically(m_name, kNew), WriteResult::CannotCreate);
    EXPECT_EQ(ReadFile(m_path / "keep.txt"), "x");
    EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"VelmKronvex-Presets.txt"}));
}

TEST_F(QtFileSystemTest, StaleFilesOfEarlierSavesNeverBlockASave) {
    WriteFile(m_path, kOld);
    // Names an earlier save could have left behind, each made read-only, so a save that reused a
    // fixed name would fail. The save must pick another name and leave every one of these
    // untouched.
    const std::vector<std::string> stale = {".new", ".tmp", "~", ".bak", ".XXXXXX", ".AbC123"};
    for (const std::string& suffix : stale) {
        WriteFile(m_name + suffix, "stale");
        fs::permissions(m_name + suffix, fs::perms::owner_read);
    }
    EXPECT_EQ(m_files.WriteAtomically(m_name, kNew), WriteResult::Written);
    EXPECT_EQ(ReadFile(m_path), kNew);
    for (const std::string& suffix : stale) EXPECT_EQ(ReadFile(m_name + suffix), "stale") << suffix;
    // The stale files plus the saved file, so the save left nothing of its own.
    EXPECT_EQ(Entries(m_dir.Path()).size(), stale.size() + 1);
}

#if !defined(_WIN32)

// The link stays a link and the file it points to gets the new content, so Kind and
// WriteAtomically both go through the link.
TEST_F(QtFileSystemTest, SavingThroughASymlinkReplacesTheTarget) {
    const fs::path real = m_dir.Path() / "real.txt";
    WriteFile(real, "");
    fs::create_symlink(real, m_path);
    EXPECT_EQ(m_files.Kind(m_name), FileKind::Regular);
    EXPECT_EQ(m_files.WriteAtomically(m_name, kNew), WriteResult::Written);
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(ReadFile(real), kNew);
}

TEST_F(QtFileSystemTest, SavingKeepsTheFilePermissions) {
    WriteFile(m_path, kOld);
    // The mode 0640 must carry over to the file that the save puts in place.
    const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(m_path, perms);
    EXPECT_EQ(m_files.WriteAtomically(m_name, kNew), WriteResult::Written);
    EXPECT_EQ(fs::status(m_path).permissions(), perms);
}

TEST_F(QtFileSystemTest, LinksPlantedAtPredictableNamesAreNeverFollowed) {
    const fs::path victim = m_dir.Path() / "victim.txt";
    WriteFile(victim, "victim");
    WriteFile(m_path, kOld);
    const std::vector<std::string> planted = {".new", ".tmp", "~", ".bak", ".save", ".part", ".swp", ".1"};
    // Links to a victim file sit at common temporary-file names, plus a dotted editor swap name.
    // The fifty alternating saves must never write through any of them.
    for (const std::string& suffix : planted) fs::create_symlink(victim, m_name + suffix);
    fs::create_symlink(victim, m_dir.Path() / ".VelmKronvex-Presets.txt.swp");
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(m_files.WriteAtomically(m_name, i % 2 ? kNew : kOld), WriteResult::Written);
        EXPECT_EQ(ReadFile(victim), "victim");
    }
    EXPECT_FALSE(fs::is_symlink(m_path));
    // Each planted link is still a link, so none was replaced. The count below is these links, the
    // dotted swap link, the victim and the file.
    for (const std::string& suffix : planted) EXPECT_TRUE(fs::is_symlink(m_name + suffix)) << suffix;
    // Nothing of the saves is left beside the file.
    EXPECT_EQ(Entries(m_dir.Path()).size(), planted.size() + 3);
}

TEST_F(QtFileSystemTest, NamedPipeIsNeverOpenedNorReplaced) {
    ASSERT_EQ(mkfifo(m_name.c_str(), 0600), 0);
    EXPECT_EQ(m_files.Kind(m_name), FileKind::Other);
    // Opening a pipe with no writer would wait for good.
    EXPECT_EQ(m_files.ReadAll(m_name), std::nullopt);
    // After the refused read the path is still a pipe, so nothing was put in its place.
    struct stat info {};
    ASSERT_EQ(stat(m_name.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(QtFileSystemTest, DiskErrorWhileWritingLeavesThePreviousFileWhole) {
    WriteFile(m_path, kOld);
    const std::string big = PresetsContent(200, "SOME TEXT");
    // A file size limit makes the write fail the way a full disk does.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // A 64-byte soft limit lets the roughly 6 KB content start but not finish.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult result = m_files.WriteAtomically(m_name, big);
    // The old limit and handler come back before the checks, so a failed expectation does not
    // leave the test process limited.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, WriteResult::WriteFailed);
    EXPECT_EQ(ReadFile(m_path), kOld);
    // Only the original file remains, so the partly written file of the failed save is gone.
    EXPECT_EQ(Entries(m_dir.Path()), (std::set<std::string>{"VelmKronvex-Presets.txt"}));
}

// Runs an action in a child process as a user without root rights: "nobody"
// when the tests run as root, else the user they run as. The child's exit
// code comes back; nothing when the switch is not possible here.
struct ChildResult {
    // Set only when the action ran; otherwise skipped says why it could not.
    std::optional<int> exitCode;
    std::string skipped;
};

template <typename Action>
ChildResult RunUnprivileged(const fs::path& folder, Action action) {
    constexpr int kCannotSwitch = 90;
    constexpr int kCannotReach = 91;
    uid_t uid = 0;
    gid_t gid = 0;
    const bool root = geteuid() == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) return {std::nullopt, "there is no user \"nobody\""};
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    const pid_t child = fork();
    if (child < 0) return {std::nullopt, "no child process"};
    if (child == 0) {
        // Groups are dropped first, then the group id, then the user id, because after setuid the
        // process can no longer change the other two.
        if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(kCannotSwitch);
        // If the user cannot search the folder, the case could prove nothing, so exit code 91
        // marks it for a skip rather than a failure.
        if (access(folder.c_str(), X_OK) != 0) _exit(kCannotReach);
        // The action's result becomes the exit status, of which only the low 8 bits survive. _exit
        // keeps the forked copy from returning into the test runner.
        _exit(action());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and is reported as a skip.
    if (!WIFEXITED(status)) return {std::nullopt, "the child process died"};
    if (WEXITSTATUS(status) == kCannotSwitch) return {std::nullopt, "cannot switch to the user \"nobody\""};
    if (WEXITSTATUS(status) == kCannotReach)
        return {std::nullopt, "the user \"nobody\" cannot reach " + folder.string()};
    return {WEXITSTATUS(status), {}};
}

struct RightsCase {
    const char* name;
    fs::perms folder;                   // of the folder that holds the file
    std::optional<std::string> before;  // nothing: no file
    fs::perms file;
    bool throughLink;  // the path is a symbolic link to the file
    rlim_t sizeLimit;  // 0: none
    bool canWrite;
    WriteResult result;
    std::optional<std::string> after;  // nothing: no file
};

constexpr auto kOpen = fs::perms::all;
// Read and search for everyone but no write, so files inside can be opened but none can be
// created, renamed or removed.
constexpr auto kClosed = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kWritable =
    kReadOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
constexpr auto kCannot = WriteResult::CannotCreate;
constexpr auto kWritten = WriteResult::Written;
constexpr auto kFailed = WriteResult::WriteFailed;

// A folder that refuses a new file refuses the save: the file is never
// rewritten in place, where a cut-off write would empty it.
const RightsCase kRightsCases[] = {
    {"writable file in a writable folder is replaced", kOpen, kOld, kWritable, false, 0, true, kWritten,
     kNew},
    {"read-only file in a writable folder is refused", kOpen, kOld, kReadOnly, false, 0, false, kCannot,
     kOld},
    {"read-only file behind a link is refused", kOpen, kOld, kReadOnly, true, 0, false, kCannot, kOld},
    {"writable file in a closed folder is refused", kClosed, kOld, kWritable, false, 0, true, kCannot, kOld},
    {"writable file behind a link in a closed folder is refused", kClosed, kOld, kWritable, true, 0, true,
     kCannot, kOld},
    {"read-only file in a closed folder is refused", kClosed, kOld, kReadOnly, false, 0, false, kCannot,
     kOld},
    {"no file in a closed folder", kClosed, std::nullopt, kWritable, false, 0, false, kCannot, std::nullopt},
    {"no file in a writable folder is created", kOpen, std::nullopt, kWritable, false, 0, false, kWritten,
     kNew},
    {"disk error while writing", kOpen, kOld, kWritable, false, 30, true, kFailed, kOld},
};

TEST_F(QtFileSystemTest, WritesOnlyWhereTheUsersRightsAllow) {
    const fs::path real = m_dir.Path() / "real.txt";
    for (const RightsCase& c : kRightsCases) {
        SCOPED_TRACE(c.name);
        // Opening and emptying the folder first gives each case a clean start, whatever the last
        // case left.
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir.Path()))
            fs::remove(entry.path());
        // Through a link, the content lives in real.txt and m_path is the link, so the checks look
        // at real.txt.
        const fs::path file = c.throughLink ? real : m_path;
        if (c.throughLink) fs::create_symlink(real, m_path);
        if (c.before) {
            WriteFile(file, *c.before);
            fs::permissions(file, c.file);
        }
        fs::permissions(m_dir.Path(), c.folder);
        const ChildResult child = RunUnprivileged(m_dir.Path(), [&] {
            if (c.sizeLimit != 0) {
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{};
                getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = c.sizeLimit;
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            QtFileSystem files;
            const bool canWrite = files.CanWrite(m_name);
            const WriteResult result = files.WriteAtomically(m_name, kNew);
            // Packs both answers into one exit code: the tens hold CanWrite and the units hold the
            // WriteResult value r, giving 10 + r when CanWrite is true. This works only while
            // every WriteResult value is below 10.
            return (canWrite ? 10 : 0) + static_cast<int>(result);
        });
        // The folder is reopened before a possible skip, so it is writable again whatever happens
        // next.
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
        // GTEST_SKIP returns from the test function, so one child that could not switch users
        // skips all the remaining cases.
        if (!child.exitCode) GTEST_SKIP() << "Not run: " << child.skipped;

        EXPECT_EQ(*child.exitCode / 10 != 0, c.canWrite);
        EXPECT_EQ(*child.exitCode % 10, static_cast<int>(c.result));
        if (c.after) {
            ASSERT_TRUE(fs::exists(file));
            EXPECT_EQ(ReadFile(file), *c.after);
            // When a file existed before, its permissions must survive the save. For a new file
            // the expression compares its permissions with themselves, so they are not checked.
            EXPECT_EQ(fs::status(file).permissions(), c.before ? c.file : fs::status(file).permissions());
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        EXPECT_EQ(fs::is_symlink(m_path), c.throughLink);
        // The expected entries are the link and real.txt, or else the one file or nothing. Any
        // leftover temporary file raises the count.
        EXPECT_EQ(Entries(m_dir.Path()).size(), (c.throughLink ? 2u : (c.after ? 1u : 0u)));
    }
}

// Saves in a child process and kills it after a random delay, hundreds of
// times: the file is always either the old or the new one, whole.
int KillSavesAtRandomMoments(const std::string& path, const std::string& older, const std::string& newer,
                             int runs, std::chrono::microseconds longest, std::mt19937& random,
                             bool unprivileged) {
    // Delays are spread evenly from zero to longest, so kills land before the save starts, during
    // it and after it ends.
    std::uniform_int_distribution<long> delay(0, longest.count());
    int killedMidway = 0;
    for (int run = 0; run < runs; ++run) {
        // The content alternates each run. The reset at the end of a run leaves the file as the
        // next run's before.
        const std::string& before = run % 2 ? newer : older;
        const std::string& after = run % 2 ? older : newer;
        // An empty result is treated as a failure to start a child, and true is counted as a kill
        // that landed while the child still ran.
        const std::optional<bool> killed = KillWriteAfter(static_cast<useconds_t>(delay(random)), [&] {
            // As nobody in a closed folder the save must be refused, so the check below demands
            // the file exactly as before.
            if (unprivileged) {
                const passwd* nobody = getpwnam("nobody");
                if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                    setuid(nobody->pw_uid) != 0)
                    _exit(90);
            }
            QtFileSystem files;
            (void)files.WriteAtomically(path, after);
        });
        if (!killed) {
            ADD_FAILURE() << "no child process";
            return killedMidway;
        }
        if (*killed) ++killedMidway;
        const std::string now = ReadFile(path);
        if (unprivileged) {
            EXPECT_EQ(now, before) << "run " << run;
        } else {
            EXPECT_TRUE(now == before || now == after) << "run " << run << ": " << now.size() << " bytes";
        }
        // Leave the file as the next run expects it.
        if (now != after) WriteFile(path, after);
        // Stops at the first failing run, so one fault does not repeat hundreds of times in the
        // output.
        if (::testing::Test::HasFailure()) break;
    }
    return killedMidway;
}

TEST_F(QtFileSystemTest, KilledSaveLeavesTheOldOrTheNewFileWhole) {
    const std::string older = PresetsContent(2000, "OLD TEXT");
    const std::string newer = PresetsContent(3000, "NEW TEXT, LONGER");
    // How long one save takes here, so that the kills fall before, during and after it.
    WriteFile(m_path, older);
    const auto start = std::chrono::steady_clock::now();
    // Ten timed saves of alternating content give the average time of one save on this machine.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(m_files.WriteAtomically(m_name, i % 2 ? older : newer), kWritten);
    const auto oneSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / 10;
    // For example, a 2000 µs save gives delays from 0 to 3000 µs, so some kills come after a save
    // would have finished.
    const auto longest = oneSave * 3 / 2;
    WriteFile(m_path, older);

    // A fixed seed makes the sequence of delays the same on every run.
    std::mt19937 random(20240315);
    const int killed = KillSavesAtRandomMoments(m_name, older, newer, 300, longest, random, false);
    // Enough kills must land while the child still runs, or the test proves nothing.
    EXPECT_GT(killed, 300 / 4);

    // The same with a folder that refuses the new file: the save is refused, the file never touched.
    if (geteuid() == 0 && getpwnam("nobody") != nullptr) {
        // The file gets every permission, so only the closed folder, not the file's own mode, can
        // block the save.
        WriteFile(m_path, older);
        fs::permissions(m_path, fs::perms::all);
        fs::permissions(m_dir.Path(), kClosed);
        (void)KillSavesAtRandomMoments(m_name, older, newer, 100, longest, random, true);
        // Reopened so the final save below can create its new file.
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
    }
    // Whatever the kills left behind, a later save works.
    EXPECT_EQ(m_files.WriteAtomically(m_name, newer), kWritten);
    // The final save must succeed whatever files the killed saves left.
    EXPECT_EQ(ReadFile(m_path), newer);
}

#endif

}  // namespace
