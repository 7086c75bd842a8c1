#include "line_lock.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace {

// The locks this process holds. A POSIX record lock never conflicts with its
// own process, and closing any descriptor of the file would drop it: a second
// sender of this process is refused here, before it opens the file.
std::mutex g_mutex;
std::set<std::string> g_held;

int64_t OwnPid() {
#ifdef _WIN32
    return static_cast<int64_t>(GetCurrentProcessId());
#else
    return static_cast<int64_t>(getpid());
#endif
}

LineLockRefusal Failure(const std::string& path, const std::string& error) {
    return LineLockRefusal{false, 0, path, error};
}

LineLockRefusal HeldBy(const std::string& path, int64_t pid) {
    return LineLockRefusal{true, pid, path, ""};
}

#ifdef _WIN32
// The lock covers one byte far beyond the file's text, which holds the
// holder's process id for others to read.
constexpr DWORD kLockOffsetHigh = 1;

std::string SystemText(DWORD code) {
    char* text = nullptr;
    const DWORD size = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result = size ? std::string(text, size) : "error " + std::to_string(code);
    LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
        result.pop_back();
    return result;
}
#else
// Opens the lock file, creating it when it is missing. An existing file is
// opened without O_CREAT: in a sticky folder the system refuses O_CREAT on
// another user's file. Never through a link planted in the shared folder.
int OpenLockFile(const std::string& path, std::string& error) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) return fd;
        if (errno != ENOENT) break;
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            // Every user's sender must be able to open it, whatever this umask took away.
            if (::fchmod(fd, 0666) != 0) {
                error = std::strerror(errno);
                ::close(fd);
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) break;
    }
    error = std::strerror(errno);
    return -1;
}
#endif

}  // namespace

std::string LineLockFolder() {
    if (const char* chosen = std::getenv("VELMKRONVEX_LOCK_DIR"); chosen && *chosen) return chosen;
    std::error_code error;
#ifndef _WIN32
    if (std::filesystem::is_directory("/run/lock", error)) return "/run/lock";
#endif
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    return error ? std::string(".") : temporary.string();
}

std::variant<std::unique_ptr<LineLock>, LineLockRefusal> LineLock::Take(const std::string& name,
                                                                        const std::string& folder) {
    const std::string path = (std::filesystem::path(folder) / ("velmkronvex-" + name + ".lock")).string();
    const std::lock_guard<std::mutex> guard(g_mutex);
    if (g_held.contains(path)) return HeldBy(path, OwnPid());
#ifdef _WIN32
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failure(path, SystemText(GetLastError()));
    OVERLAPPED where{};
    where.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where)) {
        const DWORD code = GetLastError();
        int64_t pid = 0;
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
            char text[24] = {};
            DWORD got = 0;
            if (ReadFile(file, text, sizeof text - 1, &got, nullptr)) pid = std::atoll(text);
            CloseHandle(file);
            return HeldBy(path, pid);
        }
        CloseHandle(file);
        return Failure(path, SystemText(code));
    }
    const std::string pid = std::to_string(OwnPid()) + "\n";
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
    SetEndOfFile(file);
    g_held.insert(path);
    return std::unique_ptr<LineLock>(new LineLock(path, reinterpret_cast<intptr_t>(file)));
#else
    std::string error;
    const int fd = OpenLockFile(path, error);
    if (fd < 0) return Failure(path, error);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
        const int code = errno;
        if (code != EACCES && code != EAGAIN) {
            ::close(fd);
            return Failure(path, std::strerror(code));
        }
        // Who holds it: 0 when it went in between, or lives in another process namespace.
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const int64_t pid = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? probe.l_pid : 0;
        ::close(fd);
        return HeldBy(path, pid);
    }
    g_held.insert(path);
    return std::unique_ptr<LineLock>(new LineLock(path, fd));
#endif
}

LineLock::~LineLock() {
    const std::lock_guard<std::mutex> guard(g_mutex);
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
#else
    ::close(static_cast<int>(m_handle));
#endif
    g_held.erase(m_path);
}
