#pragma once

// A file system held in memory for the Qt-free tests of the presets store and
// the file places: files with their bytes and rights, folders, and anything
// else that can stand in a file's place.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

class FakeFileSystem : public FileSystem {
public:
    struct File {
        std::string bytes;
        bool readable = true;
        bool writable = true;
    };

    FileKind Kind(const std::string& path) override {
        if (files.count(path) != 0) return FileKind::Regular;
        if (others.count(path) != 0 || folders.count(path) != 0) return FileKind::Other;
        return FileKind::Missing;
    }
    std::optional<std::string> ReadAll(const std::string& path) override {
        reads.push_back(path);
        const auto it = files.find(path);
        if (it == files.end() || !it->second.readable) return std::nullopt;
        return it->second.bytes;
    }
    bool CanWrite(const std::string& path) override {
        const auto it = files.find(path);
        return it != files.end() && it->second.writable;
    }
    bool CreateFolder(const std::string& path) override {
        createdFolders.push_back(path);
        if (refuseFolders) return false;
        folders.insert(path);
        return true;
    }
    WriteResult WriteAtomically(const std::string& path, std::string_view bytes) override {
        writes.emplace_back(path, std::string(bytes));
        const std::string folder = path.substr(0, path.find_last_of('/'));
        if (folders.count(folder) == 0 || closedFolders.count(folder) != 0) return WriteResult::CannotCreate;
        if (failWrites) return WriteResult::WriteFailed;
        File& file = files[path];
        file.bytes = std::string(bytes);
        return WriteResult::Written;
    }

    std::map<std::string, File> files;
    std::set<std::string> folders;        // folders that exist
    std::set<std::string> closedFolders;  // folders that refuse a new file
    std::set<std::string> others;         // pipes and devices
    bool refuseFolders = false;
    bool failWrites = false;
    std::vector<std::string> reads;
    std::vector<std::string> createdFolders;
    std::vector<std::pair<std::string, std::string>> writes;
};
