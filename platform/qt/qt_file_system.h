#pragma once

#include "platform/file_system.h"

// The files service on QFileInfo and QFile; files are written by the one safe write.
class QtFileSystem : public FileSystem {
public:
    FileKind Kind(const std::string& path) override;
    std::optional<std::string> ReadAll(const std::string& path) override;
    bool CanWrite(const std::string& path) override;
    bool CreateFolder(const std::string& path) override;
    WriteResult WriteAtomically(const std::string& path, std::string_view bytes) override;
};
