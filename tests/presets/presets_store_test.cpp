/*
 * Tests the preset store against an in-memory fake file system and settings store, so every byte
 * written and every path read can be checked afterwards. Saving is expected to write the whole
 * file at once, one record per line as quoted name, two numbers and quoted text ending in CR LF.
 * Loading keeps records by drop rules: trimming, cutting names to 40 and text to 20 characters,
 * skipping unreadable records and repeated names. The tests also cover the sorted list and how
 * removals move its selection, the first list position from a stored setting, each failure status,
 * and the message built for it.
 */
#include "presets/presets_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "platform/memory_settings_store.h"

using namespace std::string_literals;

namespace {

// Builds the record a load or add is expected to yield; the fifth member is UpperLatin1 of the
// name, so comparing with Presets() holds only if the store fills that member the same way.
PresetRecord Preset(const std::string& name, int16_t zone, int16_t daylight, const std::string& text) {
    return {name, zone, daylight, text, UpperLatin1(name)};
}

// The fixture constructor registers this folder, so kPath has an existing parent; tests needing a
// missing parent use a path outside it.
const std::string kFolder = "/site/presets";
const std::string kPath = kFolder + "/VelmKronvex-Presets.txt";

class PresetsStoreTest : public ::testing::Test {
protected:
    PresetsStoreTest() { m_files.folders.insert(kFolder); }

    // Returns "<no file>" rather than an empty string for an absent path, so a file that was never
    // made differs from one emptied by a save.
    [[nodiscard]] std::string FileBytes(const std::string& path = kPath) const {
        const auto it = m_files.files.find(path);
        return it == m_files.files.end() ? "<no file>" : it->second.bytes;
    }

    FakeFileSystem m_files;
    // The third member is false here, unlike the per-user places later that pass true and expect
    // the store to make the folder and seed the file.
    PresetsPlace m_place{kPath, {}, false};
};

TEST_F(PresetsStoreTest, SavesTheLobbyExampleByteForByte) {
    PresetStore store(m_files, m_place);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::Done);
    const std::string expected = "\"Lobby\",8,30,\"WELCOME\"\r\n";
    // Guards the expected literal itself: 22 characters of fields plus the two-byte CR LF.
    ASSERT_EQ(expected.size(), 22u + 2u);
    EXPECT_EQ(FileBytes(), expected);
}

// The added name "  zeta " is saved trimmed, while the text " a,b " keeps its blanks and comma
// because it is written inside quotes.
TEST_F(PresetsStoreTest, SavesRecordsInFileOrderAndAnEmptyStoreAsAnEmptyFile) {
    PresetStore store(m_files, m_place);
    store.AddPreset("  zeta ", 0, 0, "");
    store.AddPreset("Hall, East", 28, 32, " a,b ");
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::Done);
    EXPECT_EQ(FileBytes(), "\"zeta\",0,0,\"\"\r\n\"Hall, East\",28,32,\" a,b \"\r\n");

    // Both calls use index 0: after the first removal the second record moves to index 0, which
    // shows RemovePreset takes a file-order index. Removing everything then saves an empty file
    // rather than deleting it.
    store.RemovePreset(0);
    store.RemovePreset(0);
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::Done);
    EXPECT_EQ(FileBytes(), "");
    // Every save replaces the whole file at once.
    for (const auto& [path, bytes] : m_files.writes) EXPECT_EQ(path, kPath);
}

// Covers a comma in a name, Latin-1 bytes such as 0xE9, and text of exactly 20 characters, the
// longest that loads uncut. The list is sorted without regard to case, so "a" comes first and
// "Comma,,Name" follows "caf\xE9 Ren\xE9".
TEST_F(PresetsStoreTest, RoundTripsThroughSaveAndLoad) {
    const std::vector<PresetRecord> presets = {
        Preset("Lobby", 8, 30, "WELCOME"),
        Preset("Hall, East", 0, 0, ""),
        Preset("caf\xE9 Ren\xE9", 28, 32, "\xC0 LA CARTE"),
        Preset("a", 13, 5, "12345678901234567890"),
        Preset("Comma,,Name", 14, 9, "x, y"),
    };
    PresetStore first(m_files, m_place);
    for (const PresetRecord& p : presets)
        first.AddPreset(p.Name, p.ZoneIndex, p.DaylightIndex, p.DisplayText);
    EXPECT_EQ(first.SavePresets(), PresetsFileStatus::Done);

    // A new store over the same fake reads back the bytes the first store wrote; nothing else is
    // shared between them.
    PresetStore second(m_files, m_place);
    EXPECT_EQ(second.Load(), PresetsFileStatus::Done);
    EXPECT_EQ(second.Presets(), presets);
    EXPECT_EQ(second.ListNames(),
              (std::vector<std::string>{"a", "caf\xE9 Ren\xE9", "Comma,,Name", "Hall, East", "Lobby"}));
}

// The name feeds SCOPED_TRACE; presets are expected in file order and list in sorted order.
struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    std::vector<PresetRecord> presets;
    std::vector<std::string> list;
};

// 45 distinct characters, so a cut at 40 is visible: k45.substr(0, 40) ends at 'n'.
const std::string k45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";

// A record is kept only if its name is not empty after cutting and trimming, both numbers are
// plain 16-bit integers inside the tables (zone 0 to 28, daylight 0 to 32 here), and no kept name
// equals it ignoring case. A bad record does not claim its name, so the later valid Hall is kept.
// Worked case: 39 N plus " tail" cuts to 39 N and a blank, trims to 39 N, and 39 n then matches
// it, so the second record is dropped.
const LoadCase kLoadCases[] = {
    {"no file", std::nullopt, {}, {}},
    {"empty file", "", {}, {}},
    {"lobby", "\"Lobby\",8,30,\"WELCOME\"\r\n", {Preset("Lobby", 8, 30, "WELCOME")}, {"Lobby"}},
    {"file order and alphabetical list",
     "\"zeta\",1,1,\"z\"\r\n\"Alpha\",2,2,\"a\"\r\n\"beta\",3,3,\"b\"\r\n",
     {Preset("zeta", 1, 1, "z"), Preset("Alpha", 2, 2, "a"), Preset("beta", 3, 3, "b")},
     {"Alpha", "beta", "zeta"}},
    {"blanks around name and text",
     "\"   Lobby  \",8,30,\"  WELCOME   \"\r\n",
     {Preset("Lobby", 8, 30, "WELCOME")},
     {"Lobby"}},
    {"45-character name",
     "\"" + k45 + "\",1,2,\"T\"\r\n",
     {Preset(k45.substr(0, 40), 1, 2, "T")},
     {k45.substr(0, 40)}},
    {"names equal in their first 40 characters",
     "\"" + k45 + "\",1,2,\"T\"\r\n\"" + k45.substr(0, 40) + "XYZ\",3,4,\"U\"\r\n",
     {Preset(k45.substr(0, 40), 1, 2, "T")},
     {k45.substr(0, 40)}},
    {"names equal after cutting and trimming",
     "\"" + std::string(39, 'N') + " tail\",1,2,\"T\"\r\n\"" + std::string(39, 'n') + "\",3,4,\"U\"\r\n",
     {Preset(std::string(39, 'N'), 1, 2, "T")},
     {std::string(39, 'N')}},
    {"name of blanks",
     "\"     \",1,2,\"X\"\r\n\"\",1,2,\"X\"\r\n\"Hall\",3,4,\"Y\"\r\n",
     {Preset("Hall", 3, 4, "Y")},
     {"Hall"}},
    {"names differing in case",
     "\"Lobby\",1,1,\"A\"\r\n\"LOBBY\",2,2,\"B\"\r\n\"lobby\",3,3,\"C\"\r\n",
     {Preset("Lobby", 1, 1, "A")},
     {"Lobby"}},
    {"positions outside the tables, then a valid record of the same name",
     "\"Hall\",29,0,\"A\"\r\n\"Hall\",0,33,\"B\"\r\n\"Hall\",-1,0,\"C\"\r\n\"Hall\",0,-1,\"D\"\r\n"
     "\"Hall\",28,32,\"E\"\r\n",
     {Preset("Hall", 28, 32, "E")},
     {"Hall"}},
    {"25-character text",
     "\"T\",0,0,\"ABCDEFGHIJKLMNOPQRSTUVWXY\"\r\n",
     {Preset("T", 0, 0, "ABCDEFGHIJKLMNOPQRST")},
     {"T"}},
    {"text whose 20th character is a blank loads as it will load again after a save",
     "\"T\",0,0,\"ABCDEFGHIJKLMNOPQRS TAIL\"\r\n",
     {Preset("T", 0, 0, "ABCDEFGHIJKLMNOPQRS")},
     {"T"}},
    {"last record missing fields", "\"A\",1,2,\"T\"\r\n\"B\",3\r\n", {Preset("A", 1, 2, "T")}, {"A"}},
    {"last record cut off without a line end",
     "\"A\",1,2,\"T\"\r\n\"B\",3,4",
     {Preset("A", 1, 2, "T")},
     {"A"}},
    // The line end does not end a record: B takes the next line's first field
    // as its text, and what is left of C's line cannot be read.
    {"record with missing fields between good ones",
     "\"A\",1,2,\"T\"\r\n\"B\",3,4\r\n\"C\",5,6,\"V\"\r\n",
     {Preset("A", 1, 2, "T"), Preset("B", 3, 4, "C")},
     {"A", "B"}},
    {"record spread over lines",
     "\"Lobby\"\r\n8\r\n30\r\n\"WELCOME\"\r\n",
     {Preset("Lobby", 8, 30, "WELCOME")},
     {"Lobby"}},
    {"record spread over lines ended by LF, CR and CR LF, then a record on one line",
     "\"Lobby\"\n8\r30\r\n\"WELCOME\"\n\"Hall\",1,2,\"H\"\r\n",
     {Preset("Lobby", 8, 30, "WELCOME"), Preset("Hall", 1, 2, "H")},
     {"Hall", "Lobby"}},
    {"two records on one line",
     "\"A\",1,2,\"x\",\"B\",3,4,\"y\"\r\n",
     {Preset("A", 1, 2, "x"), Preset("B", 3, 4, "y")},
     {"A", "B"}},
    {"unreadable record spread over lines, then a good one",
     "\"Lobby\"\r\n8\r\nx\r\n\"W\"\r\n\"Next\",1,2,\"T\"\r\n",
     {Preset("Next", 1, 2, "T")},
     {"Next"}},
    {"empty last field after a comma at the end of the file", "\"A\",1,2,", {Preset("A", 1, 2, "")}, {"A"}},
    {"blank lines",
     "\r\n   \r\n\"A\",1,2,\"T\"\r\n\r\n\r\n\"B\",3,4,\"U\"\r\n\r\n",
     {Preset("A", 1, 2, "T"), Preset("B", 3, 4, "U")},
     {"A", "B"}},
    {"text in a number field",
     "\"A\",eight,2,\"T\"\r\n\"B\",3,4x,\"U\"\r\n\"C\",5,6,\"V\"\r\n",
     {Preset("C", 5, 6, "V")},
     {"C"}},
    {"numbers beyond 16 bits and empty numbers",
     "\"A\",40000,2,\"T\"\r\n\"B\",,4,\"U\"\r\n\"C\",-32769,6,\"V\"\r\n\"D\",+7, 8 ,\"W\"\r\n",
     {Preset("D", 7, 8, "W")},
     {"D"}},
    {"double quote inside a name",
     "\"ab\"cd\",8,30,\"X\"\r\n\"Next\",1,1,\"Y\"\r\n",
     {Preset("ab", 8, 30, "X"), Preset("Next", 1, 1, "Y")},
     {"ab", "Next"}},
    {"characters after a closing quote skipped",
     "\"A\" junk,1,2,\"T\"rest\r\n",
     {Preset("A", 1, 2, "T")},
     {"A"}},
    {"comma inside quotes",
     "\"Hall, East\",1,2,\"a,b\"\r\n",
     {Preset("Hall, East", 1, 2, "a,b")},
     {"Hall, East"}},
    {"unquoted fields and blanks before fields",
     "  Lobby ,  8,   30 ,  WELCOME  \r\n",
     {Preset("Lobby", 8, 30, "WELCOME")},
     {"Lobby"}},
    {"unclosed quote",
     "\"A,1,2,\"T\r\n\"B\",3,4,\"U\r\n\"C\",5,6,\"V\"\r\n",
     {Preset("C", 5, 6, "V")},
     {"C"}},
    {"extra fields",
     "\"A\",1,2,\"T\",\"more\",9\r\n\"B\",3,4,\"U\"\r\n",
     {Preset("A", 1, 2, "T"), Preset("B", 3, 4, "U")},
     {"A", "B"}},
    {"LF-only line ends",
     "\"A\",1,2,\"T\"\n\"B\",3,4,\"U\"\n",
     {Preset("A", 1, 2, "T"), Preset("B", 3, 4, "U")},
     {"A", "B"}},
    {"CR-only line ends",
     "\"A\",1,2,\"T\"\r\"B\",3,4,\"U\"\r",
     {Preset("A", 1, 2, "T"), Preset("B", 3, 4, "U")},
     {"A", "B"}},
    {"binary junk", "\0\xFF,,,\r\n\t\r\n,\"\r\n\"A\",1,2,\"T\""s, {Preset("A", 1, 2, "T")}, {"A"}},
};

// Every case starts from a fresh store and must load as Done, even with no file, with nothing
// selected and the file not flagged unreadable.
TEST_F(PresetsStoreTest, LoadsEveryFixtureByTheDropRules) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        // Erasing first keeps one case's bytes from reaching the "no file" case that follows it.
        m_files.files.erase(kPath);
        m_files.writes.clear();
        if (c.file) m_files.files[kPath].bytes = *c.file;
        PresetStore store(m_files, m_place);
        EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
        EXPECT_EQ(store.Presets(), c.presets);
        EXPECT_EQ(store.PresetCount(), static_cast<int>(c.presets.size()));
        EXPECT_EQ(store.ListNames(), c.list);
        EXPECT_EQ(store.SelectedPosition(), -1);
        EXPECT_FALSE(store.FileUnreadable());
        // Loading never rewrites an existing file; a missing one appears empty.
        EXPECT_EQ(m_files.writes.size(), c.file ? 0u : 1u);
        // For the no-file case, value_or("") expects the single write to have made an empty file,
        // so FileBytes gives "" and not "<no file>".
        EXPECT_EQ(FileBytes(), c.file.value_or(""));
    }
}

// FindPreset answers with a file-order index and FindPresetInList with a position in the sorted
// list. Both ignore case, including the Latin-1 pair 0xE9 and 0xC9, but match the whole name
// without trimming the query, so " Lobby", "Lobb" and "Lobby " are not found.
TEST_F(PresetsStoreTest, FindsNamesWithoutRegardToCaseButNotTrimmed) {
    PresetStore store(m_files, m_place);
    store.AddPreset("Lobby", 1, 1, "");
    store.AddPreset("caf\xE9", 2, 2, "");
    store.AddPreset("Alpha", 3, 3, "");
    EXPECT_EQ(store.FindPreset("LOBBY"), 0);
    EXPECT_EQ(store.FindPreset("CAF\xC9"), 1);
    EXPECT_EQ(store.FindPreset(" Lobby"), -1);
    EXPECT_EQ(store.FindPreset("Lobb"), -1);
    EXPECT_EQ(store.FindPresetInList("alpha"), 0);
    EXPECT_EQ(store.FindPresetInList("CAF\xE9"), 1);
    EXPECT_EQ(store.FindPresetInList("lobby"), 2);
    EXPECT_EQ(store.FindPresetInList("Lobby "), -1);
}

// selectedBefore and selectedAfter are positions in the sorted list, where -1 means nothing is
// selected.
struct RemoveCase {
    const char* name;
    int selectedBefore;
    std::string removed;
    std::vector<std::string> list;
    int selectedAfter;
};

// The list is Alpha, Beta, Delta, Gamma at positions 0 to 3. Worked: with Delta selected at 2,
// removing Alpha shifts Delta to 1; with Gamma selected at 3, removing it leaves Delta, the new
// last, at 2.
const RemoveCase kRemoveCases[] = {
    {"the selected entry moves the selection to the next", 1, "Beta", {"Alpha", "Delta", "Gamma"}, 1},
    {"the selected last entry moves it to the new last", 3, "Gamma", {"Alpha", "Beta", "Delta"}, 2},
    {"an entry before the selection keeps the selected entry", 2, "Alpha", {"Beta", "Delta", "Gamma"}, 1},
    {"an entry after the selection keeps it", 0, "Delta", {"Alpha", "Beta", "Gamma"}, 0},
    {"with nothing selected, the entry at the removed place", -1, "Beta", {"Alpha", "Delta", "Gamma"}, 1},
};

TEST_F(PresetsStoreTest, RemovePresetMovesTheSelectionByItsRules) {
    for (const RemoveCase& c : kRemoveCases) {
        SCOPED_TRACE(c.name);
        PresetStore store(m_files, m_place);
        // Names are added out of order so the assertion shows the list is sorted rather than kept
        // in file order.
        for (const char* name : {"Gamma", "Alpha", "Beta", "Delta"}) store.AddPreset(name, 1, 2, "");
        ASSERT_EQ(store.ListNames(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));

        std::vector<int> notices;
        // Only the third callback is watched; the test expects it to receive the position after
        // each change of selection.
        store.SetObserver({nullptr, nullptr, [&](int position) { notices.push_back(position); }});
        store.SelectPosition(c.selectedBefore);
        store.RemovePreset(store.FindPreset(c.removed));
        EXPECT_EQ(store.ListNames(), c.list);
        EXPECT_EQ(store.SelectedPosition(), c.selectedAfter);
        EXPECT_EQ(store.PresetCount(), 3);
        EXPECT_EQ(store.FindPreset(c.removed), -1);
        // Exactly two notices are expected even when the position number stays the same: selecting
        // Alpha at 0 and then removing Delta gives 0 and 0, and selecting nothing then removing
        // Beta gives -1 and 1.
        EXPECT_EQ(notices, (std::vector<int>{c.selectedBefore, c.selectedAfter}));
    }
}

// Indexes -1 and 7 lie outside the records and change nothing. Removing B at 1 shifts C and D down
// by one, so D moves from index 3 to 2.
TEST_F(PresetsStoreTest, RemovingKeepsFileOrderAndIndexes) {
    PresetStore store(m_files, m_place);
    for (const char* name : {"A", "B", "C", "D"}) store.AddPreset(name, 1, 1, name);
    store.RemovePreset(1);
    store.RemovePreset(-1);
    store.RemovePreset(7);
    EXPECT_EQ(store.Presets(), (std::vector<PresetRecord>{Preset("A", 1, 1, "A"), Preset("C", 1, 1, "C"),
                                                          Preset("D", 1, 1, "D")}));
    EXPECT_EQ(store.FindPreset("d"), 2);
    EXPECT_EQ(store.FindPreset("c"), 1);
}

// Removing the selected only preset empties the list, clears the selection to -1 and the selected
// name to "", and the save that follows leaves an empty file.
TEST_F(PresetsStoreTest, RemovingTheOnlyPresetLeavesNothingSelectedAndAnEmptyFile) {
    m_files.files[kPath].bytes = "\"Lobby\",8,30,\"WELCOME\"\r\n";
    PresetStore store(m_files, m_place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    store.SelectPosition(0);
    store.RemovePreset(0);
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::Done);
    EXPECT_EQ(store.ListCount(), 0);
    EXPECT_EQ(store.SelectedPosition(), -1);
    EXPECT_EQ(store.SelectedName(), "");
    EXPECT_EQ(FileBytes(), "");
}

// stored is the setting text, where nullopt means the key is absent; writes is the settings log
// expected after SavePresetIndex.
struct IndexCase {
    const char* name;
    std::optional<std::string> stored;
    int count;
    int position;
    std::vector<std::pair<std::string, std::string>> writes;
};

// Traces: "5" with 3 presets is past the last position, so 0 is chosen and "0" written back; " 1"
// reads as 1, a valid position, so nothing is written; with no presets the position is -1 whatever
// is stored, and nothing is written.
const IndexCase kIndexCases[] = {
    {"5 with three presets", "5", 3, 0, {{"PSIdx", "0"}}},
    {"absent key", std::nullopt, 3, 0, {}},
    {"a position of the list", "2", 3, 2, {}},
    {"negative", "-1", 3, 0, {{"PSIdx", "0"}}},
    {"not a number", "abc", 3, 0, {{"PSIdx", "0"}}},
    {"equal number in another form", " 1", 3, 1, {}},
    {"no presets", "1", 0, -1, {}},
};

TEST(PresetIndexTest, InitialSelectionAndItsStoring) {
    for (const IndexCase& c : kIndexCases) {
        SCOPED_TRACE(c.name);
        // A fresh settings store per case keeps each case's writes log separate.
        MemorySettingsStore settings;
        if (c.stored) settings.values["PSIdx"] = *c.stored;
        const int position = InitialListPosition(settings, c.count);
        EXPECT_EQ(position, c.position);
        SavePresetIndex(settings, position);
        EXPECT_EQ(settings.writes, c.writes);
    }
}

// With the parent folder missing, both load and save report UnableToCreate, but the added preset
// stays in memory.
TEST_F(PresetsStoreTest, UnwritablePlaceIsReportedAndTheStoreKeepsTheChange) {
    const PresetsPlace place{"/site/missing-folder/VelmKronvex-Presets.txt", {}, false};
    PresetStore store(m_files, place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::UnableToCreate);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::UnableToCreate);
    EXPECT_EQ(store.PresetCount(), 1);
    EXPECT_EQ(FileBytes(place.path), "<no file>");
    // Only the per-user place makes its folder.
    EXPECT_TRUE(m_files.createdFolders.empty());
}

// The fake file's first flag set marks the existing file; load still succeeds, yet save fails
// before any write, so the old bytes remain.
TEST_F(PresetsStoreTest, ReadOnlyFileIsRefusedBeforeAnythingIsWritten) {
    m_files.files[kPath] = {"\"Old\",1,2,\"KEEP\"\r\n", true, false};
    PresetStore store(m_files, m_place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::UnableToCreate);
    EXPECT_TRUE(m_files.writes.empty());
    EXPECT_EQ(FileBytes(), "\"Old\",1,2,\"KEEP\"\r\n");
}

// The folder refuses a new file, so save fails while the old file stays whole; the count of 2 is
// the loaded Old record plus Lobby, both kept in memory.
TEST_F(PresetsStoreTest, FolderThatRefusesTheNewFileIsReported) {
    m_files.files[kPath].bytes = "\"Old\",1,2,\"KEEP\"\r\n";
    m_files.closedFolders.insert(kFolder);
    PresetStore store(m_files, m_place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::UnableToCreate);
    EXPECT_EQ(FileBytes(), "\"Old\",1,2,\"KEEP\"\r\n");
    EXPECT_EQ(store.PresetCount(), 2);
}

// 200 extra records make content far larger than the old file. With writes failing, save reports
// DiskError and the old bytes survive, while the store still holds all 201 records.
TEST_F(PresetsStoreTest, DiskErrorWhileWritingLeavesThePreviousFileWhole) {
    const std::string before = "\"Old\",1,2,\"KEEP\"\r\n";
    m_files.files[kPath].bytes = before;
    PresetStore store(m_files, m_place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    for (int i = 0; i < 200; ++i) store.AddPreset("Preset " + std::to_string(i), 1, 2, "SOME TEXT");
    m_files.failWrites = true;
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::DiskError);
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(store.PresetCount(), 201);
}

// The fake file cannot be read, so load yields no presets and flags the file. Save then refuses
// with NotSaved and writes nothing, so content the store never saw is not replaced.
TEST_F(PresetsStoreTest, UnreadableFileIsReportedAndNeverOverwritten) {
    m_files.files[kPath] = {"\"Old\",1,2,\"KEEP\"\r\n", false, true};
    PresetStore store(m_files, m_place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Unreadable);
    EXPECT_TRUE(store.FileUnreadable());
    EXPECT_EQ(store.PresetCount(), 0);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::NotSaved);
    EXPECT_TRUE(m_files.writes.empty());
    EXPECT_EQ(store.PresetCount(), 1);
}

// A separate fake per loop keeps the reads and writes logs empty between the folder and the pipe
// case. Load must report NotAFile without reading anything at all.
TEST_F(PresetsStoreTest, FolderPipeOrDeviceInTheFilesPlaceIsNeverReadNorWritten) {
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "folder" : "pipe");
        FakeFileSystem files;
        files.folders.insert(kFolder);
        if (folder) {
            files.folders.insert(kPath);
        } else {
            files.others.insert(kPath);
        }
        PresetStore store(files, m_place);
        EXPECT_EQ(store.Load(), PresetsFileStatus::NotAFile);
        EXPECT_TRUE(store.FileUnreadable());
        store.AddPreset("Lobby", 8, 30, "WELCOME");
        EXPECT_EQ(store.SavePresets(), PresetsFileStatus::NotAFile);
        EXPECT_TRUE(files.reads.empty());
        EXPECT_TRUE(files.writes.empty());
    }
}

// The kind of entry is checked again at save time: a path that held a file when loaded but is now
// an other entry gets NotAFile and no write.
TEST_F(PresetsStoreTest, FileThatBecomesAPipeAfterLoadingIsNotWritten) {
    m_files.files[kPath].bytes = "\"Old\",1,2,\"KEEP\"\r\n";
    PresetStore store(m_files, m_place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    m_files.files.erase(kPath);
    m_files.others.insert(kPath);
    EXPECT_EQ(store.SavePresets(), PresetsFileStatus::NotAFile);
    EXPECT_TRUE(m_files.writes.empty());
}

// A per-user place with a shipped path: load makes the missing parent folder, copies the shipped
// bytes unchanged (the blanks in "  Hall" are kept in the file and trimmed only on load), and
// leaves the shipped file in place.
TEST_F(PresetsStoreTest, NewPerUserFileMakesItsFolderAndStartsAsTheShippedFile) {
    const std::string shipped = "/usr/share/velmkronvex/VelmKronvex-Presets.txt";
    const std::string seed = "\"Lobby\",8,30,\"WELCOME\"\r\n\"  Hall\",1,2,\"H\"\r\n";
    m_files.files[shipped].bytes = seed;
    const PresetsPlace place{"/home/op/.local/share/VelmKronvex-M/VelmKronvex-Presets.txt", shipped, true};
    PresetStore store(m_files, place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    EXPECT_EQ(m_files.createdFolders, (std::vector<std::string>{"/home/op/.local/share/VelmKronvex-M"}));
    // The shipped file is copied as it is, and loads by the usual rules.
    EXPECT_EQ(FileBytes(place.path), seed);
    EXPECT_EQ(store.ListNames(), (std::vector<std::string>{"Hall", "Lobby"}));
    EXPECT_EQ(FileBytes(shipped), seed);

    // From now on the user's own file is read, and the shipped one no longer.
    m_files.files[place.path].bytes = "\"Mine\",1,1,\"\"\r\n";
    // Clearing the log makes the check below see only the paths read by the second load.
    m_files.reads.clear();
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    EXPECT_EQ(store.ListNames(), (std::vector<std::string>{"Mine"}));
    EXPECT_EQ(m_files.reads, (std::vector<std::string>{place.path}));
}

// Without a shipped file the new per-user file is created empty. When folders cannot be made, a
// per-user place whose folder is missing reports UnableToCreate.
TEST_F(PresetsStoreTest, NewPerUserFileWithoutAShippedFileStartsEmpty) {
    const PresetsPlace place{"/home/op/.local/share/VelmKronvex-M/VelmKronvex-Presets.txt", {}, true};
    PresetStore store(m_files, place);
    EXPECT_EQ(store.Load(), PresetsFileStatus::Done);
    EXPECT_EQ(FileBytes(place.path), "");

    m_files.refuseFolders = true;
    const PresetsPlace elsewhere{"/home/other/VelmKronvex-M/VelmKronvex-Presets.txt", {}, true};
    PresetStore refused(m_files, elsewhere);
    EXPECT_EQ(refused.Load(), PresetsFileStatus::UnableToCreate);
}

struct MessageCase {
    PresetsFileStatus status;
    std::string text;
};

// Each message is the status text, a CR, then the file path in double quotes, shown with an Ok
// button, no icon, Ok as the answer and a fixed fifth member.
TEST(PresetsFileMessageTest, NamesTheFailureAndTheFile) {
    const MessageCase cases[] = {
        {PresetsFileStatus::UnableToCreate, "Unable to Create or Overwrite Presets File"},
        {PresetsFileStatus::DiskError, "Disk Error Writing to Presets File"},
        {PresetsFileStatus::Unreadable, "Unable to Read Presets File"},
        {PresetsFileStatus::NotAFile, "Presets File Is a Folder, Pipe or Device, Not a File"},
        {PresetsFileStatus::NotSaved, "The Presets File Could Not Be Read, so Changes Are Not Saved to It"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.text);
        const MessageRequest expected{c.text + "\r\"C:\\VK\\VelmKronvex-Presets.txt\"", MessageButtons::Ok,
                                      MessageIcon::None, MessageAnswer::Ok, "VelmKronvex-M"};
        EXPECT_EQ(PresetsFileMessage(c.status, "C:\\VK\\VelmKronvex-Presets.txt"), expected);
    }
}

}  // namespace
