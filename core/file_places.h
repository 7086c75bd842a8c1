#pragma once

// Where the program looks for the files it reads and writes. Folders come in
// as parameters, so tests can give their own; paths are UTF-8 texts.

#include <string>
#include <string_view>
#include <vector>

class FileSystem;

// The folder, below a data folder, of the files the program ships
// (<prefix>/share/velmkronvex) and of a site's own files for every user.
inline constexpr const char* kShippedDataFolder = "velmkronvex";
// The folder, below the per-user data folder, of this user's own files.
inline constexpr const char* kUserDataFolder = "VelmKronvex-M";
inline constexpr const char* kPresetsFileName = "VelmKronvex-Presets.txt";

struct FilePlaces {
    std::string programFolder;                   // the folder that holds the program
    std::vector<std::string> systemDataFolders;  // per-machine data folders, most preferred first
    std::string userDataFolder;                  // per-user data folder; empty when there is none
};

// folder + "/" + name, without doubling a separator at the folder's end.
[[nodiscard]] std::string JoinPath(std::string_view folder, std::string_view name);
// The folder part of a path: everything before its last separator.
[[nodiscard]] std::string ParentFolder(std::string_view path);

// Where a file the program ships (the help document) is looked for, in this
// order: <program folder>/../share/velmkronvex, each system data folder's
// velmkronvex folder, the program's own folder.
[[nodiscard]] std::vector<std::string> ShippedFilePlaces(const FilePlaces& places, std::string_view name);
// Where a site's own file (the map picture, the time-sync tool) is looked
// for, in this order: beside the program, each system data folder's
// velmkronvex folder (for every user), the user's VelmKronvex-M folder.
[[nodiscard]] std::vector<std::string> SiteFilePlaces(const FilePlaces& places, std::string_view name);
// The first of the places that holds a regular file; the first place when none does.
[[nodiscard]] std::string FirstExisting(const std::vector<std::string>& candidates, FileSystem& files);

// The presets file and how it comes into being.
struct PresetsPlace {
    std::string path;
    std::string seedPath;       // a shipped presets file that a new file starts as; empty for none
    bool createFolder = false;  // the file's folder is made on the first save
    bool operator==(const PresetsPlace&) const = default;
};

// A presets file that already exists beside the program is used as it is
// (portable folders, older installs). Otherwise the file lives in the
// user's VelmKronvex-M folder, which the first save creates, and starts as
// the first shipped presets file found. Without a per-user folder it stays
// beside the program.
[[nodiscard]] PresetsPlace LocatePresets(const FilePlaces& places, FileSystem& files);
