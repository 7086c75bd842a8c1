#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a path names. Symbolic links are followed.
enum class FileKind {
    Missing,
    Regular,
    Other,  // a folder, pipe, device or socket
};

enum class WriteResult {
    Written,
    CannotCreate,  // nothing was written; an existing file is unchanged
    WriteFailed,   // writing failed part-way; an existing file is unchanged
};

// The files the program reads and writes. Paths are UTF-8 texts.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    [[nodiscard]] virtual FileKind Kind(const std::string& path) = 0;
    // The whole content of a regular file; nothing when it cannot be read.
    [[nodiscard]] virtual std::optional<std::string> ReadAll(const std::string& path) = 0;
    // An existing file that this user may write.
    [[nodiscard]] virtual bool CanWrite(const std::string& path) = 0;
    // Creates a folder and the folders above it that are missing.
    [[nodiscard]] virtual bool CreateFolder(const std::string& path) = 0;
    // Replaces the file's whole content so that, whatever happens meanwhile,
    // the file holds either its old or its new content: a new file beside it
    // is written, flushed to disk and renamed over it. A symbolic link is
    // followed to the file it names; the permissions of an existing file stay.
    [[nodiscard]] virtual WriteResult WriteAtomically(const std::string& path, std::string_view bytes) = 0;
};
