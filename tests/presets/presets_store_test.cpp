#include "presets/presets_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "fakes.h"
#include "platform/memory_settings_store.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vk-presets-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    [[nodiscard]] const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

PresetRecord Preset(const std::string& name, int16_t zone, int16_t daylight, const std::string& text) {
    return {name, zone, daylight, text, UpperLatin1(name)};
}

MessageRequest FileMessage(const std::string& text, const std::string& path) {
    return {text + "\r\"" + path + "\"", MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok,
            "VelmKronvex-M"};
}

class PresetsStoreTest : public ::testing::Test {
protected:
    [[nodiscard]] std::string PathText() const { return m_path.string(); }

    TempDir m_dir;
    fs::path m_path = PresetsPathIn(m_dir.Path().string());
    ScriptedMessageBoxes m_messages;
};

TEST_F(PresetsStoreTest, PathIsTheFileNameInTheGivenDirectory) {
    EXPECT_EQ(PresetsPathIn("/opt/vk"), "/opt/vk/VelmKronvex-Presets.txt");
}

TEST_F(PresetsStoreTest, SavesTheLobbyExampleByteForByte) {
    PresetStore store(PathText(), m_messages);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    store.SavePresets();
    const std::string expected = "\"Lobby\",8,30,\"WELCOME\"\r\n";
    ASSERT_EQ(expected.size(), 22u + 2u);
    EXPECT_EQ(ReadFile(m_path), expected);
    EXPECT_TRUE(m_messages.shown.empty());
}

TEST_F(PresetsStoreTest, SavesRecordsInFileOrderAndAnEmptyStoreAsAnEmptyFile) {
    PresetStore store(PathText(), m_messages);
    store.AddPreset("  zeta ", 0, 0, "");
    store.AddPreset("Hall, East", 28, 32, " a,b ");
    store.SavePresets();
    EXPECT_EQ(ReadFile(m_path), "\"zeta\",0,0,\"\"\r\n\"Hall, East\",28,32,\" a,b \"\r\n");

    store.RemovePreset(0);
    store.RemovePreset(0);
    store.SavePresets();
    EXPECT_TRUE(fs::exists(m_path));
    EXPECT_EQ(fs::file_size(m_path), 0u);
    EXPECT_FALSE(fs::exists(PathText() + ".new"));
}

TEST_F(PresetsStoreTest, RoundTripsThroughSaveAndLoad) {
    const std::vector<PresetRecord> presets = {
        Preset("Lobby", 8, 30, "WELCOME"),
        Preset("Hall, East", 0, 0, ""),
        Preset("caf\xE9 Ren\xE9", 28, 32, "\xC0 LA CARTE"),
        Preset("a", 13, 5, "12345678901234567890"),
        Preset("Comma,,Name", 14, 9, "x, y"),
    };
    PresetStore first(PathText(), m_messages);
    for (const PresetRecord& p : presets)
        first.AddPreset(p.Name, p.ZoneIndex, p.DaylightIndex, p.DisplayText);
    first.SavePresets();

    PresetStore second(PathText(), m_messages);
    second.Load();
    EXPECT_EQ(second.Presets(), presets);
    EXPECT_EQ(second.ListNames(),
              (std::vector<std::string>{"a", "caf\xE9 Ren\xE9", "Comma,,Name", "Hall, East", "Lobby"}));
    EXPECT_TRUE(m_messages.shown.empty());
}

struct LoadCase {
    const char* name;
    std::optional<std::string> file;  // nothing: no file at all
    std::vector<PresetRecord> presets;
    std::vector<std::string> list;
};

const std::string k45 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs";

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

TEST_F(PresetsStoreTest, LoadsEveryFixtureByTheDropRules) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        if (c.file) {
            WriteFile(m_path, *c.file);
        } else {
            fs::remove(m_path);
        }
        PresetStore store(PathText(), m_messages);
        store.Load();
        EXPECT_EQ(store.Presets(), c.presets);
        EXPECT_EQ(store.PresetCount(), static_cast<int>(c.presets.size()));
        EXPECT_EQ(store.ListNames(), c.list);
        EXPECT_EQ(store.SelectedPosition(), -1);
        EXPECT_FALSE(store.FileUnreadable());
        EXPECT_TRUE(m_messages.shown.empty());
        // Loading never rewrites an existing file; a missing one appears empty.
        ASSERT_TRUE(fs::exists(m_path));
        EXPECT_EQ(ReadFile(m_path), c.file.value_or(""));
    }
}

TEST_F(PresetsStoreTest, FindsNamesWithoutRegardToCaseButNotTrimmed) {
    PresetStore store(PathText(), m_messages);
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

struct RemoveCase {
    const char* name;
    int selectedBefore;
    std::string removed;
    std::vector<std::string> list;
    int selectedAfter;
};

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
        PresetStore store(PathText(), m_messages);
        for (const char* name : {"Gamma", "Alpha", "Beta", "Delta"}) store.AddPreset(name, 1, 2, "");
        ASSERT_EQ(store.ListNames(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Gamma"}));

        std::vector<int> notices;
        store.SetObserver({nullptr, nullptr, [&](int position) { notices.push_back(position); }});
        store.SelectPosition(c.selectedBefore);
        store.RemovePreset(store.FindPreset(c.removed));
        EXPECT_EQ(store.ListNames(), c.list);
        EXPECT_EQ(store.SelectedPosition(), c.selectedAfter);
        EXPECT_EQ(store.PresetCount(), 3);
        EXPECT_EQ(store.FindPreset(c.removed), -1);
        EXPECT_EQ(notices, (std::vector<int>{c.selectedBefore, c.selectedAfter}));
    }
}

TEST_F(PresetsStoreTest, RemovingKeepsFileOrderAndIndexes) {
    PresetStore store(PathText(), m_messages);
    for (const char* name : {"A", "B", "C", "D"}) store.AddPreset(name, 1, 1, name);
    store.RemovePreset(1);
    store.RemovePreset(-1);
    store.RemovePreset(7);
    EXPECT_EQ(store.Presets(), (std::vector<PresetRecord>{Preset("A", 1, 1, "A"), Preset("C", 1, 1, "C"),
                                                          Preset("D", 1, 1, "D")}));
    EXPECT_EQ(store.FindPreset("d"), 2);
    EXPECT_EQ(store.FindPreset("c"), 1);
}

TEST_F(PresetsStoreTest, RemovingTheOnlyPresetLeavesNothingSelectedAndAnEmptyFile) {
    WriteFile(m_path, "\"Lobby\",8,30,\"WELCOME\"\r\n");
    PresetStore store(PathText(), m_messages);
    store.Load();
    store.SelectPosition(0);
    store.RemovePreset(0);
    store.SavePresets();
    EXPECT_EQ(store.ListCount(), 0);
    EXPECT_EQ(store.SelectedPosition(), -1);
    EXPECT_EQ(store.SelectedName(), "");
    EXPECT_EQ(fs::file_size(m_path), 0u);
}

struct IndexCase {
    const char* name;
    std::optional<std::string> stored;
    int count;
    int position;
    std::vector<std::pair<std::string, std::string>> writes;
};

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
        MemorySettingsStore settings;
        if (c.stored) settings.values["PSIdx"] = *c.stored;
        const int position = InitialListPosition(settings, c.count);
        EXPECT_EQ(position, c.position);
        SavePresetIndex(settings, position);
        EXPECT_EQ(settings.writes, c.writes);
    }
}

TEST_F(PresetsStoreTest, UnwritablePlaceIsReportedAndTheStoreKeepsTheChange) {
    const fs::path path = m_dir.Path() / "missing-dir" / "VelmKronvex-Presets.txt";
    PresetStore store(path.string(), m_messages);
    store.Load();
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    store.SavePresets();
    const MessageRequest expected = FileMessage("Unable to Create or Overwrite Presets File", path.string());
    EXPECT_EQ(m_messages.shown, (std::vector<MessageRequest>{expected, expected}));
    EXPECT_EQ(store.PresetCount(), 1);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PresetsStoreTest, RenameOntoADirectoryFailsAsUnableToOverwrite) {
    fs::create_directory(m_path);
    WriteFile(m_path / "keep.txt", "x");
    PresetStore store(PathText(), m_messages);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    store.SavePresets();
    EXPECT_EQ(
        m_messages.shown,
        (std::vector<MessageRequest>{FileMessage("Unable to Create or Overwrite Presets File", PathText())}));
    EXPECT_EQ(ReadFile(m_path / "keep.txt"), "x");
    EXPECT_FALSE(fs::exists(PathText() + ".new"));
}

TEST_F(PresetsStoreTest, DiskErrorWhileWritingLeavesThePreviousFileWhole) {
    const std::string before = "\"Old\",1,2,\"KEEP\"\r\n";
    WriteFile(m_path, before);
    PresetStore store(PathText(), m_messages);
    store.Load();
    for (int i = 0; i < 200; ++i) store.AddPreset("Preset " + std::to_string(i), 1, 2, "SOME TEXT");

    // A file size limit makes the write fail the way a full disk does.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    store.SavePresets();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(m_messages.shown,
              (std::vector<MessageRequest>{FileMessage("Disk Error Writing to Presets File", PathText())}));
    EXPECT_EQ(ReadFile(m_path), before);
    EXPECT_FALSE(fs::exists(PathText() + ".new"));
    EXPECT_EQ(store.PresetCount(), 201);
}

TEST_F(PresetsStoreTest, UnreadableFileIsReportedAndNeverOverwritten) {
    // Tests run as root, so a directory stands for a file that cannot be read.
    fs::create_directory(m_path);
    WriteFile(m_path / "keep.txt", "x");
    PresetStore store(PathText(), m_messages);
    store.Load();
    EXPECT_TRUE(store.FileUnreadable());
    EXPECT_EQ(store.PresetCount(), 0);
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    store.SavePresets();
    EXPECT_EQ(
        m_messages.shown,
        (std::vector<MessageRequest>{
            FileMessage("Unable to Read Presets File", PathText()),
            FileMessage("The Presets File Could Not Be Read, so Changes Are Not Saved to It", PathText())}));
    EXPECT_EQ(ReadFile(m_path / "keep.txt"), "x");
    EXPECT_FALSE(fs::exists(PathText() + ".new"));
    EXPECT_EQ(store.PresetCount(), 1);
}

TEST_F(PresetsStoreTest, SavingThroughASymlinkReplacesTheTarget) {
    const fs::path real = m_dir.Path() / "real.txt";
    WriteFile(real, "");
    fs::create_symlink(real, m_path);
    PresetStore store(PathText(), m_messages);
    store.Load();
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    store.SavePresets();
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(ReadFile(real), "\"Lobby\",8,30,\"WELCOME\"\r\n");
}

TEST_F(PresetsStoreTest, SavingKeepsTheFilePermissions) {
    WriteFile(m_path, "");
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    PresetStore store(PathText(), m_messages);
    store.Load();
    store.AddPreset("Lobby", 8, 30, "WELCOME");
    store.SavePresets();
    EXPECT_EQ(fs::status(m_path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Saving as a user without root rights. Tests run as root, who may write
// every file, so these saves run in a child process that has switched to the
// user "nobody" (when the tests do not run as root, the child stays the user
// it is).
struct UnprivilegedSave {
    std::vector<std::string> messages;  // the texts shown
    std::string skipped;                // why the save could not run
};

UnprivilegedSave SaveWithoutRootRights(const std::string& presetsPath, const fs::path& directory,
                                       rlim_t sizeLimit) {
    constexpr int kCannotSwitch = 90;
    constexpr int kCannotReach = 91;
    uid_t uid = 0;
    gid_t gid = 0;
    const bool root = geteuid() == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) return {{}, "there is no user \"nobody\" to save as"};
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {{}, "no pipe to the child process"};
    const pid_t child = fork();
    if (child < 0) return {{}, "no child process"};
    if (child == 0) {
        close(pipeEnds[0]);
        if (root && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(kCannotSwitch);
        if (access(directory.c_str(), X_OK) != 0) _exit(kCannotReach);
        if (sizeLimit != 0) {
            // A file size limit makes writing fail the way a full disk does.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = sizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ScriptedMessageBoxes messages;
        PresetStore store(presetsPath, messages);
        store.AddPreset("Lobby", 8, 30, "WELCOME");
        store.AddPreset("Hall", 1, 2, "H");
        store.SavePresets();
        std::string report;
        for (const MessageRequest& request : messages.shown) report += request.text + '\0';
        const bool sent =
            write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotSwitch)
        return {{}, "the child process cannot switch to the user \"nobody\""};
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotReach)
        return {{}, "the user \"nobody\" cannot reach the temporary directory " + directory.string()};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the saving child process failed, status " << status;
        return {};
    }
    UnprivilegedSave result;
    for (size_t start = 0; start < report.size();) {
        const size_t end = report.find('\0', start);
        result.messages.push_back(report.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

struct UnprivilegedCase {
    const char* name;
    fs::perms directory;                // of the directory that holds the file
    std::optional<std::string> before;  // nothing: no file
    fs::perms file;
    bool throughLink;  // the presets path is a symbolic link to the file
    rlim_t sizeLimit;  // 0: none
    std::vector<std::string> messages;
    std::optional<std::string> after;  // nothing: no file
};

constexpr auto kOpen = fs::perms::all;
constexpr auto kClosed = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr auto kWritable =
    kReadOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
const std::string kOld = "\"Old\",1,2,\"KEEP\"\r\n";
const std::string kSaved = "\"Lobby\",8,30,\"WELCOME\"\r\n\"Hall\",1,2,\"H\"\r\n";
const std::string kUnable = "Unable to Create or Overwrite Presets File";
const std::string kDiskError = "Disk Error Writing to Presets File";

const UnprivilegedCase kUnprivilegedCases[] = {
    {"writable file in a writable directory is replaced", kOpen, kOld, kWritable, false, 0, {}, kSaved},
    {"read-only file in a writable directory is refused", kOpen, kOld, kReadOnly, false, 0, {kUnable}, kOld},
    {"read-only file behind a link is refused", kOpen, kOld, kReadOnly, true, 0, {kUnable}, kOld},
    {"writable file in a closed directory is rewritten in place",
     kClosed,
     kOld,
     kWritable,
     false,
     0,
     {},
     kSaved},
    {"writable file behind a link in a closed directory is rewritten in place",
     kClosed,
     kOld,
     kWritable,
     true,
     0,
     {},
     kSaved},
    {"read-only file in a closed directory is refused", kClosed, kOld, kReadOnly, false, 0, {kUnable}, kOld},
    {"no file in a closed directory", kClosed, std::nullopt, kWritable, false, 0, {kUnable}, std::nullopt},
    {"disk error while rewriting in place",
     kClosed,
     kOld,
     kWritable,
     false,
     30,
     {kDiskError},
     kSaved.substr(0, 30)},
};

TEST_F(PresetsStoreTest, SavingWithoutRootRightsRespectsThePermissions) {
    const fs::path real = m_dir.Path() / "real.txt";
    for (const UnprivilegedCase& c : kUnprivilegedCases) {
        SCOPED_TRACE(c.name);
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
        for (const fs::path& old : {m_path, real}) {
            fs::remove(old);
            fs::remove(old.string() + ".new");
        }
        const fs::path file = c.throughLink ? real : m_path;
        if (c.throughLink) fs::create_symlink(real, m_path);
        if (c.before) {
            WriteFile(file, *c.before);
            fs::permissions(file, c.file);
        }
        fs::permissions(m_dir.Path(), c.directory);
        const UnprivilegedSave save = SaveWithoutRootRights(PathText(), m_dir.Path(), c.sizeLimit);
        fs::permissions(m_dir.Path(), fs::perms::owner_all);
        if (!save.skipped.empty()) GTEST_SKIP() << "Not run: " << save.skipped;

        std::vector<std::string> expected;
        for (const std::string& text : c.messages) expected.push_back(text + "\r\"" + PathText() + '"');
        EXPECT_EQ(save.messages, expected);
        if (c.after) {
            ASSERT_TRUE(fs::exists(file));
            EXPECT_EQ(ReadFile(file), *c.after);
            EXPECT_EQ(fs::status(file).permissions(), c.file);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        EXPECT_EQ(fs::is_symlink(m_path), c.throughLink);
        EXPECT_FALSE(fs::exists(file.string() + ".new"));
    }
}

}  // namespace
