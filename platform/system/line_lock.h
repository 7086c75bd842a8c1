#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

// The folder of the line locks, one for the whole machine: /run/lock, or the
// system's temporary folder where there is none. The environment variable
// VELMKRONVEX_LOCK_DIR puts it elsewhere (tests that must not meet each other).
[[nodiscard]] std::string LineLockFolder();

// Why a line lock was not taken.
struct LineLockRefusal {
    bool Held = false;      // true: another sender holds it; false: the lock itself failed
    int64_t HolderPid = 0;  // with Held: the holder's process id, 0 when it cannot be learnt
    std::string Path;       // the lock file
    std::string Error;      // without Held: the system's words
    bool operator==(const LineLockRefusal&) const = default;
};

// An advisory lock on one line, held by at most one sender of the machine.
// The lock file is created readable and writable for every user whatever the
// umask, and never removed, so any user's sender can lock it later; the
// kernel releases the lock when its holder ends, however it ends. Between
// two senders of one process the lock is refused as well.
class LineLock {
public:
    ~LineLock();
    LineLock(const LineLock&) = delete;
    LineLock& operator=(const LineLock&) = delete;

    // Locks <folder>/velmkronvex-<name>.lock; `name` must be a plain file name.
    [[nodiscard]] static std::variant<std::unique_ptr<LineLock>, LineLockRefusal> Take(
        const std::string& name, const std::string& folder = LineLockFolder());

    [[nodiscard]] const std::string& Path() const { return m_path; }

private:
    LineLock(std::string path, intptr_t handle) : m_path(std::move(path)), m_handle(handle) {}
    std::string m_path;
    intptr_t m_handle;
};
