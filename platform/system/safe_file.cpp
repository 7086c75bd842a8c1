/*
 * Replaces a file's content whole, with one version for Windows and one for other systems. Each
 * version first checks that the target is a writable regular file or is missing, then creates a
 * sibling under a fresh random name, writes it in chunks, flushes and closes it, and renames it
 * over the target. If any step fails, the sibling is deleted. A full disk or quota gives
 * WriteFailed; most other failures give CannotCreate. The POSIX path also resolves a link, copies
 * the old mode and owner to the new file, and flushes the folder after the rename.
 */
#include "safe_file.h"

#include <algorithm>
#include <random>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#endif

namespace {

// The new file's name: the file's own with a random ending, created
// exclusively, so that no file or link left at a predictable name is used.
std::string NewFileName(const std::string& target) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    // sizeof counts the terminating null, so the 62 letters take indices 0 to 61, which is sizeof
    // minus 2.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string name = target + '.';
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    return name;
}

// Only a name that already exists leads to a retry; any other creation error ends the loop at
// once.
constexpr int kNameAttempts = 100;
// Each write call gets at most 1 MiB, which also keeps a Windows chunk within a DWORD.
constexpr size_t kLargestWrite = size_t{1} << 20;

}  // namespace

#ifdef _WIN32

namespace {

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // With no output buffer, this first call only returns the number of wide characters needed.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

}  // namespace

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess /*creation*/) {
    const std::wstring target = Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A folder or a read-only file is refused before any sibling is created.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return WriteResult::CannotCreate;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return WriteResult::CannotCreate;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    std::wstring temporary;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kNameAttempts && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = Wide(NewFileName(path));
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        error = GetLastError();
        if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? WriteResult::WriteFailed
                                                                           : WriteResult::CannotCreate;
    bool written = true;
    for (size_t done = 0; written && done < bytes.size();) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, kLargestWrite));
        DWORD count = 0;
        // A short write counts as a failure and ends the loop.
        written = WriteFile(file, bytes.data() + done, chunk, &count, nullptr) && count == chunk;
        done += count;
    }
    written = written && FlushFileBuffers(file);
    // CloseHandle is called before the && test, so the handle is closed even when writing failed.
    written = CloseHandle(file) && written;
    if (!written) {
        DeleteFileW(temporary.c_str());
        return WriteResult::WriteFailed;
    }
    // With MOVEFILE_WRITE_THROUGH the call returns only after the move has reached the disk.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        return WriteResult::CannotCreate;
    }
    return WriteResult::Written;
}

#else

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes, NewFileAccess creation) {
    std::string target = path;
    struct stat info {};
    bool exists = false;
    struct stat link {};
    // lstat looks at a link itself rather than at the file it names.
    if (lstat(path.c_str(), &link) == 0) {
        if (S_ISLNK(link.st_mode)) {
            // A link that names no file is left as it is.
            char* real = realpath(path.c_str(), nullptr);
            if (real == nullptr) return WriteResult::CannotCreate;
            target = real;
            std::free(real);
        }
        if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return WriteResult::CannotCreate;
        // The owner's write permission is read from the mode: the system lets
        // an administrator write any file, and renaming over it would succeed.
        if ((info.st_mode & S_IWUSR) == 0 || access(target.c_str(), W_OK) != 0)
            return WriteResult::CannotCreate;
        exists = true;
    } else if (errno != ENOENT) {
        return WriteResult::CannotCreate;
    }

    // This mode applies only to a new file, and the user's umask still narrows it.
    const mode_t newMode = creation == NewFileAccess::OwnerOnly ? 0600 : 0666;
    int fd = -1;
    int error = 0;
    std::string temporary;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary = NewFileName(target);
        // O_EXCL together with O_NOFOLLOW refuses any existing file or link at this name.
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, newMode);
        error = errno;
        if (fd < 0 && error != EEXIST) break;
    }
    if (fd < 0)
        return error == ENOSPC || error == EDQUOT ? WriteResult::WriteFailed : WriteResult::CannotCreate;

    bool kept = true;
    if (exists) {
        // The old permission bits are kept; OwnerOnly then drops group and other access, so 0644
        // becomes 0600.
        mode_t mode = info.st_mode & 07777;
        if (creation == NewFileAccess::OwnerOnly) mode &= ~mode_t{S_IRWXG | S_IRWXO};
        // An administrator writing another user's file leaves it theirs.
        if (geteuid() == 0 && (info.st_uid != 0 || info.st_gid != 0))
            kept = fchown(fd, info.st_uid, info.st_gid) == 0;
        kept = kept && fchmod(fd, mode) == 0;
    }
    bool written = kept;
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t count = write(fd, bytes.data() + done, std::min(bytes.size() - done, kLargestWrite));
        // An interrupted write is retried; a result of 0 or an error ends the loop as a failure.
        if (count < 0 && errno == EINTR) continue;
        written = count > 0;
        if (written) done += static_cast<size_t>(count);
    }
    // EINVAL: a file system that cannot flush (none that holds settings does).
    if (written && fsync(fd) != 0 && errno != EINVAL) written = false;
    if (close(fd) != 0) written = false;
    if (!written) {
        unlink(temporary.c_str());
        // If the owner or mode could not be copied, nothing was written, so the result is
        // CannotCreate.
        return kept ? WriteResult::WriteFailed : WriteResult::CannotCreate;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return WriteResult::CannotCreate;
    }
    // The rename reaches the disk with the folder. Should that fail, the file
    // is still whole: the old one or the new one.
    const size_t slash = target.rfind('/');
    // For example, "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        static_cast<void>(fsync(folderFd));
        close(folderFd);
    }
    return WriteResult::Written;
}

#endif
