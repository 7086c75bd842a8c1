/*
 * Builds lists of candidate paths for the program's files from a FilePlaces value the caller
 * supplies, then picks among them through a FileSystem. Paths are joined as plain text: a
 * separator is never doubled, and ".." is kept rather than resolved. ShippedFilePlaces and
 * SiteFilePlaces only build lists, while FirstExisting and LocatePresets query the file system.
 * LocatePresets relies on the program-folder entry being last in the ShippedFilePlaces list.
 */
#include "file_places.h"

#include "platform/file_system.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

// An empty folder gives the name alone, with no leading '/'. A folder that already ends in '/' or
// '\' gets no second separator.
std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsSeparator(path.back())) path += '/';
    path += name;
    return path;
}

// Examples: "a/b/c" gives "a/b", "/a" gives "/", and "name", which has no separator, gives an
// empty text.
std::string ParentFolder(std::string_view path) {
    const size_t last = path.find_last_of("/\\");
    if (last == std::string_view::npos) return {};
    // The root keeps its separator.
    return std::string(path.substr(0, last == 0 ? 1 : last));
}

std::vector<std::string> ShippedFilePlaces(const FilePlaces& places, std::string_view name) {
    std::vector<std::string> candidates;
    if (!places.programFolder.empty())
        candidates.push_back(JoinPath(JoinPath(JoinPath(places.programFolder, ".."), "share"),
                                      JoinPath(kShippedDataFolder, name)));
    for (const std::string& folder : places.systemDataFolders)
        candidates.push_back(JoinPath(JoinPath(folder, kShippedDataFolder), name));
    // Kept last, and only added when the folder is known, so LocatePresets can drop exactly this
    // entry with pop_back.
    if (!places.programFolder.empty()) candidates.push_back(JoinPath(places.programFolder, name));
    return candidates;
}

std::vector<std::string> SiteFilePlaces(const FilePlaces& places, std::string_view name) {
    std::vector<std::string> candidates;
    if (!places.programFolder.empty()) candidates.push_back(JoinPath(places.programFolder, name));
    for (const std::string& folder : places.systemDataFolders)
        candidates.push_back(JoinPath(JoinPath(folder, kShippedDataFolder), name));
    if (!places.userDataFolder.empty())
        candidates.push_back(JoinPath(JoinPath(places.userDataFolder, kUserDataFolder), name));
    return candidates;
}

std::string FirstExisting(const std::vector<std::string>& candidates, FileSystem& files) {
    for (const std::string& candidate : candidates)
        if (files.Kind(candidate) == FileKind::Regular) return candidate;
    // When nothing exists, the first candidate is still returned so the caller has a path to
    // report or create; an empty list gives an empty text.
    return candidates.empty() ? std::string() : candidates.front();
}

PresetsPlace LocatePresets(const FilePlaces& places, FileSystem& files) {
    // Without a program folder this is the bare file name, a relative path.
    const std::string besideProgram = JoinPath(places.programFolder, kPresetsFileName);
    // Whatever already has the name beside the program is the presets file,
    // so that a folder or pipe there is reported rather than passed over.
    if (places.userDataFolder.empty() || files.Kind(besideProgram) != FileKind::Missing)
        return {besideProgram, {}, false};

    PresetsPlace place{
        JoinPath(JoinPath(places.userDataFolder, kUserDataFolder), kPresetsFileName), {}, true};
    std::vector<std::string> shipped = ShippedFilePlaces(places, kPresetsFileName);
    // The copy beside the program was looked at above.
    if (!places.programFolder.empty()) shipped.pop_back();
    // The first regular shipped file becomes the seed; when none is found, seedPath stays empty.
    for (const std::string& candidate : shipped) {
        if (files.Kind(candidate) == FileKind::Regular) {
            place.seedPath = candidate;
            break;
        }
    }
    return place;
}
