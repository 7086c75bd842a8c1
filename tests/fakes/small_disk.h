#pragma once

// A real, nearly full file system for tests: a tmpfs of a few blocks mounted
// on a new folder below the system's temporary folder. The process first
// moves into a mount namespace of its own, so the mount is seen by no other
// process and goes when the process ends. Needs the right to mount (root);
// where that is missing the disk is not ready and says why. Call it while the
// process has one thread only (before Qt starts any).

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

class SmallDisk {
public:
    explicit SmallDisk(uint64_t bytes) {
        if (unshare(CLONE_NEWNS) != 0) {
            m_why = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_why = std::string("mounts cannot be made private: ") + std::strerror(errno);
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vk-small-disk-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            m_why = std::string("no folder for the disk: ") + std::strerror(errno);
            return;
        }
        m_folder = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_why = std::string("no tmpfs: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk() {
        if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
        if (!m_folder.empty()) rmdir(m_folder.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool Ready() const { return m_mounted; }
    [[nodiscard]] const std::string& Why() const { return m_why; }
    [[nodiscard]] const std::string& Folder() const { return m_folder; }

    [[nodiscard]] uint64_t FreeBytes() const {
        struct statvfs info {};
        if (statvfs(m_folder.c_str(), &info) != 0) return 0;
        return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    }
    [[nodiscard]] uint64_t BlockSize() const {
        struct statvfs info {};
        if (statvfs(m_folder.c_str(), &info) != 0) return 0;
        return info.f_frsize;
    }

    // Fills the disk with a file of its own until `freeBytes` (whole blocks) are left.
    [[nodiscard]] bool LeaveFree(uint64_t freeBytes) {
        const uint64_t free = FreeBytes();
        if (free < freeBytes) return false;
        std::ofstream filler(m_folder + "/filler-" + std::to_string(m_fillers++), std::ios::binary);
        const std::string block(static_cast<size_t>(free - freeBytes), '\0');
        filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        filler.close();
        return filler.good() && FreeBytes() == freeBytes;
    }

private:
    std::string m_folder;
    std::string m_why;
    bool m_mounted = false;
    int m_fillers = 0;
};
