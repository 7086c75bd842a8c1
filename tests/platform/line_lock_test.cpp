/*
 * Tests LineLock, which claims a named line through a lock file in a folder. Take returns either
 * an owning pointer or a LineLockRefusal. A refusal either names the holder, giving its process id
 * and the file, or reports that the lock could not be taken, giving an error. A fixture gives each
 * test process its own temporary folder for the lock files. The tests cover refusal within one
 * process, release when the pointer goes while the file stays, and LineLockFolder's choice of
 * folder. On POSIX they also cover the file's mode whatever the umask, the refusal of a planted
 * symbolic link, and release when a child process holding the lock exits.
 */
#include "platform/system/line_lock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Used only to make the fixture's folder name differ between processes.
int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

// A fresh folder for the lock files, removed afterwards.
class LineLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per process: the tests of this file may run at once.
        m_folder = fs::temp_directory_path() / ("vk-line-lock-" + std::to_string(ProcessId()));
        // Clears anything left by an earlier run that had the same process id, before the folder
        // is made.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }
    [[nodiscard]] std::string Folder() const { return m_folder.string(); }
    [[nodiscard]] std::string FileOf(const std::string& name) const {
        // The file name a line's lock is expected to use, which the paths in refusals are compared
        // against.
        return (m_folder / ("velmkronvex-" + name + ".lock")).string();
    }

private:
    fs::path m_folder;
};

TEST_F(LineLockTest, OneHolderInThisProcessAndTheFileStays) {
    auto first = LineLock::Take("udp-5000", Folder());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<LineLock>>(first));
    EXPECT_EQ(std::get<std::unique_ptr<LineLock>>(first)->Path(), FileOf("udp-5000"));

    // A second sender of this process is refused and told who holds the line: this process.
    auto second = LineLock::Take("udp-5000", Folder());
    ASSERT_TRUE(std::holds_alternative<LineLockRefusal>(second));
    const LineLockRefusal& refusal = std::get<LineLockRefusal>(second);
    // Held true means someone holds the lock, as opposed to a failure to take it.
    EXPECT_TRUE(refusal.Held);
    EXPECT_EQ(refusal.Path, FileOf("udp-5000"));
#ifndef _WIN32
    EXPECT_EQ(refusal.HolderPid, getpid());
#endif

    // Another line is another lock.
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<LineLock>>(LineLock::Take("udp-5001", Folder())));

    // Released, the lock can be taken again; the file is never removed.
    first = LineLockRefusal{};
    EXPECT_TRUE(fs::exists(FileOf("udp-5000")));
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<LineLock>>(LineLock::Take("udp-5000", Folder())));
    EXPECT_TRUE(fs::exists(FileOf("udp-5000")));
}

TEST_F(LineLockTest, AFolderThatIsNotThereIsAFailureNotAHolder) {
    // A folder inside the fixture's folder that was never created.
    const std::string missing = (fs::path(Folder()) / "absent").string();
    auto taken = LineLock::Take("udp-5000", missing);
    ASSERT_TRUE(std::holds_alternative<LineLockRefusal>(taken));
    const LineLockRefusal& refusal = std::get<LineLockRefusal>(taken);
    // Held false marks a failure to open the file, not a holder. Path still names the file that
    // was tried and Error carries the reason.
    EXPECT_FALSE(refusal.Held);
    EXPECT_EQ(refusal.Path, (fs::path(missing) / "velmkronvex-udp-5000.lock").string());
    EXPECT_FALSE(refusal.Error.empty());
}

TEST(LineLockFolder, RunLockUnlessTheEnvironmentSaysOtherwise) {
    // The variable is saved and put back at the end, so the test leaves the process environment as
    // it found it.
    const char* saved = std::getenv("VELMKRONVEX_LOCK_DIR");
    const std::string kept = saved ? saved : "";
#ifdef _WIN32
    // On Windows, setting the variable to an empty value removes it, so the temp directory is the
    // fallback.
    _putenv_s("VELMKRONVEX_LOCK_DIR", "");
    EXPECT_EQ(LineLockFolder(), fs::temp_directory_path().string());
    _putenv_s("VELMKRONVEX_LOCK_DIR", "C:\\locks");
    EXPECT_EQ(LineLockFolder(), "C:\\locks");
    _putenv_s("VELMKRONVEX_LOCK_DIR", kept.c_str());
#else
    unsetenv("VELMKRONVEX_LOCK_DIR");
    // Without the variable, the POSIX choice is /run/lock when that directory exists and the temp
    // directory otherwise.
    if (fs::is_directory("/run/lock"))
        EXPECT_EQ(LineLockFolder(), "/run/lock");
    else
        EXPECT_EQ(LineLockFolder(), fs::temp_directory_path().string());
    setenv("VELMKRONVEX_LOCK_DIR", "/srv/locks", 1);
    EXPECT_EQ(LineLockFolder(), "/srv/locks");
    if (saved)
        setenv("VELMKRONVEX_LOCK_DIR", kept.c_str(), 1);
    else
        unsetenv("VELMKRONVEX_LOCK_DIR");
#endif
}

#ifndef _WIN32

TEST_F(LineLockTest, EveryUserCanOpenTheFileWhateverTheUmask) {
    // A umask of 077 would strip the group and other bits from a new file, so the expected 0666
    // shows that the mode is set regardless.
    const mode_t saved = umask(077);
    auto taken = LineLock::Take("serial-_2fdev_2fttyUSB0", Folder());
    // Restored at once so that files created later get the usual mask.
    umask(saved);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<LineLock>>(taken));
    struct stat status {};
    ASSERT_EQ(stat(FileOf("serial-_2fdev_2fttyUSB0").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666u);
}

TEST_F(LineLockTest, ALinkPlantedInTheFolderIsNotFollowed) {
    const fs::path target = fs::path(Folder()) / "elsewhere";
    // The link points at a path that does not exist. If Take followed the link when creating its
    // file, the target would appear.
    fs::create_symlink(target, FileOf("udp-5000"));
    auto taken = LineLock::Take("udp-5000", Folder());
    ASSERT_TRUE(std::holds_alternative<LineLockRefusal>(taken));
    EXPECT_FALSE(std::get<LineLockRefusal>(taken).Held);
    EXPECT_FALSE(fs::exists(target));
}

// Another process holds the line: it is named, and the lock is free once it ends.
TEST_F(LineLockTest, AnotherProcessIsNamedAndItsEndReleasesTheLine) {
    // Two pipes order the steps. The child reports on ready whether it took the lock, then waits
    // on finish until the parent closes that pipe.
    int ready[2];
    int finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const std::string path = FileOf("udp-5000");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        close(finish[1]);
        auto taken = LineLock::Take("udp-5000", Folder());
        const char answer = std::holds_alternative<std::unique_ptr<LineLock>>(taken) ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        char byte = 0;
        // read returns 0 once the parent closes its write end of finish, which ends the loop.
        while (read(finish[0], &byte, 1) > 0) {
        }
        _exit(0);  // ends holding the lock: the kernel lets it go
    }
    close(ready[1]);
    close(finish[0]);
    char answer = 0;
    // Blocks until the child has answered, so the lock is already held when the parent tries it.
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');

    auto refused = LineLock::Take("udp-5000", Folder());
    ASSERT_TRUE(std::holds_alternative<LineLockRefusal>(refused));
    // The refusal names the child as holder and carries the file's path and an empty error.
    EXPECT_EQ(std::get<LineLockRefusal>(refused), (LineLockRefusal{true, child, path, ""}));

    // Closing finish lets the child exit, and waitpid makes sure it has ended before the lock is
    // tried again.
    close(finish[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ready[0]);
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<LineLock>>(LineLock::Take("udp-5000", Folder())));
}

#endif

}  // namespace
