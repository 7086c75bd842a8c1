/*
 * Checks how file paths are found from a FilePlaces value: the program's folder, the system data
 * folders in order, and a per-user data folder. ShippedFilePlaces and SiteFilePlaces list
 * candidates in search order, and FirstExisting picks among them through a FakeFileSystem.
 * LocatePresets chooses where the presets file lives and which shipped copy may seed it.
 */
#include "core/file_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_file_system.h"

namespace {

using Paths = std::vector<std::string>;

// Program folder, two system data folders in search order, then the per-user data folder.
const FilePlaces kInstalled{"/opt/vk/bin", {"/usr/local/share", "/usr/share"}, "/home/op/.local/share"};

TEST(FilePlacesTest, JoinsAndSplitsPaths) {
    // A trailing separator, forward or backward, is not doubled.
    EXPECT_EQ(JoinPath("/opt/vk", "a.txt"), "/opt/vk/a.txt");
    EXPECT_EQ(JoinPath("/opt/vk/", "a.txt"), "/opt/vk/a.txt");
    EXPECT_EQ(JoinPath("C:\\VK\\", "a.txt"), "C:\\VK\\a.txt");
    EXPECT_EQ(ParentFolder("/home/op/VelmKronvex-M/VelmKronvex-Presets.txt"), "/home/op/VelmKronvex-M");
    EXPECT_EQ(ParentFolder("C:\\VK\\a.txt"), "C:\\VK");
    // The root keeps its slash, and a bare name has no parent, giving empty text.
    EXPECT_EQ(ParentFolder("/a.txt"), "/");
    EXPECT_EQ(ParentFolder("a.txt"), "");
}

TEST(FilePlacesTest, ShippedFilesComeFromThePrefixThenTheDataFoldersThenBesideTheProgram) {
    // Shipped files are looked for under the share folder next to the program's folder, then in
    // each data folder's subfolder for the program, and last beside the program.
    EXPECT_EQ(ShippedFilePlaces(kInstalled, "velmkronvex.html"),
              (Paths{"/opt/vk/bin/../share/velmkronvex/velmkronvex.html",
                     "/usr/local/share/velmkronvex/velmkronvex.html",
                     "/usr/share/velmkronvex/velmkronvex.html", "/opt/vk/bin/velmkronvex.html"}));
}

TEST(FilePlacesTest, SiteFilesComeFromBesideTheProgramThenPerMachineThenPerUser) {
    EXPECT_EQ(SiteFilePlaces(kInstalled, "velmclientmap.jpg"),
              (Paths{"/opt/vk/bin/velmclientmap.jpg", "/usr/local/share/velmkronvex/velmclientmap.jpg",
                     "/usr/share/velmkronvex/velmclientmap.jpg",
                     "/home/op/.local/share/VelmKronvex-M/velmclientmap.jpg"}));
    // With no data folders and no user folder, only the path beside the program remains.
    EXPECT_EQ(SiteFilePlaces({"/opt/vk/bin", {}, {}}, "nistime-32bit"), (Paths{"/opt/vk/bin/nistime-32bit"}));
}

TEST(FilePlacesTest, FirstExistingSkipsWhatIsNotARegularFile) {
    FakeFileSystem files;
    const Paths candidates = {"/a/map.jpg", "/b/map.jpg", "/c/map.jpg"};
    // When no candidate exists the first one is returned, so a path comes back unless the list is
    // empty.
    EXPECT_EQ(FirstExisting(candidates, files), "/a/map.jpg");
    files.files["/c/map.jpg"];
    // A folder at a candidate path is passed over like a missing file.
    files.folders.insert("/b/map.jpg");
    EXPECT_EQ(FirstExisting(candidates, files), "/c/map.jpg");
    files.files["/a/map.jpg"];
    EXPECT_EQ(FirstExisting(candidates, files), "/a/map.jpg");
    EXPECT_EQ(FirstExisting({}, files), "");
}

struct PresetsCase {
    const char* name;
    std::vector<std::string> regular;  // regular files that exist
    std::vector<std::string> others;   // folders or pipes that exist
    FilePlaces places;
    PresetsPlace expected;
};

const std::string kUserFile = "/home/op/.local/share/VelmKronvex-M/VelmKronvex-Presets.txt";

// Anything of the preset file's name beside the program wins, even a folder. Otherwise the
// per-user file is chosen, and the first regular shipped copy, prefix before data folders, is
// reported as its seed even when the user's file exists. In the expected values, the third field
// is true in every case that picks the per-user file.
const PresetsCase kPresetsCases[] = {
    {"nothing anywhere: the user's folder, made on the first save",
     {},
     {},
     kInstalled,
     {kUserFile, {}, true}},
    {"a file beside the program is used as it is",
     {"/opt/vk/bin/VelmKronvex-Presets.txt", "/usr/share/velmkronvex/VelmKronvex-Presets.txt"},
     {},
     kInstalled,
     {"/opt/vk/bin/VelmKronvex-Presets.txt", {}, false}},
    {"a folder of that name beside the program is reported, not passed over",
     {},
     {"/opt/vk/bin/VelmKronvex-Presets.txt"},
     kInstalled,
     {"/opt/vk/bin/VelmKronvex-Presets.txt", {}, false}},
    {"a shipped file under the prefix seeds the user's file",
     {"/opt/vk/bin/../share/velmkronvex/VelmKronvex-Presets.txt",
      "/usr/share/velmkronvex/VelmKronvex-Presets.txt"},
     {},
     kInstalled,
     {kUserFile, "/opt/vk/bin/../share/velmkronvex/VelmKronvex-Presets.txt", true}},
    {"a shipped file in a system data folder seeds it",
     {"/usr/share/velmkronvex/VelmKronvex-Presets.txt"},
     {"/usr/local/share/velmkronvex/VelmKronvex-Presets.txt"},
     kInstalled,
     {kUserFile, "/usr/share/velmkronvex/VelmKronvex-Presets.txt", true}},
    {"the user's file, once there, is used; the seed is only offered",
     {kUserFile, "/usr/share/velmkronvex/VelmKronvex-Presets.txt"},
     {},
     kInstalled,
     {kUserFile, "/usr/share/velmkronvex/VelmKronvex-Presets.txt", true}},
    {"no per-user folder: beside the program",
     {},
     {},
     {"/opt/vk/bin", {"/usr/share"}, {}},
     {"/opt/vk/bin/VelmKronvex-Presets.txt", {}, false}},
};

TEST(FilePlacesTest, PresetsFileLivesBesideTheProgramOnlyWhenItIsThere) {
    for (const PresetsCase& c : kPresetsCases) {
        SCOPED_TRACE(c.name);
        FakeFileSystem files;
        // Indexing files creates an empty regular file; others holds paths that exist but are not
        // regular files.
        for (const std::string& path : c.regular) files.files[path];
        for (const std::string& path : c.others) files.others.insert(path);
        EXPECT_EQ(LocatePresets(c.places, files), c.expected);
    }
}

}  // namespace
