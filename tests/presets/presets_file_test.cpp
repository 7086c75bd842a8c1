#include "presets/presets_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Fixture(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(VK_PRESETS_DATA_DIR) / name;
    std::ifstream file(path, std::ios::binary);
    if (!file) ADD_FAILURE() << "no fixture " << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct FixtureCase {
    const char* file;
    std::vector<RawPresetRecord> records;
};

// A quoted field runs to the next double quote, over line ends too, when that
// quote is followed by a comma or a line end (or the end of the file).
// Otherwise the record cannot be read, and reading goes on at the next line.
// A UTF-8 byte-order mark is skipped at the very start of the file only.
const FixtureCase kFixtureCases[] = {
    {"text_over_two_lines.txt", {{"Lobby", 8, 30, "WEL\r\nCOME"}, {"Hall", 1, 2, "H"}}},
    {"name_over_two_lines.txt", {{"North\r\nLobby", 8, 30, "X"}, {"Hall", 1, 2, "H"}}},
    {"text_over_lines_lf_cr_and_end_of_file.txt",
     {{"A", 1, 2, "x\ny"}, {"B", 3, 4, "U"}, {"C", 5, 6, "last\rline"}}},
    {"open_quote_closed_on_next_line_mid_field.txt", {{"Hall", 1, 2, "H"}, {"Desk", 3, 4, "D"}}},
    {"utf8_bom.txt", {{"Lobby", 8, 30, "WELCOME"}, {"Hall", 1, 2, "H"}}},
    {"utf8_bom_not_at_start.txt", {{"Lobby", 8, 30, "WELCOME"}, {"\xEF\xBB\xBF\"Hall\"", 1, 2, "H"}}},
    {"utf8_bom_alone.txt", {}},
};

TEST(PresetsFileTest, ReadsEveryFixture) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadPresetRecords(Fixture(c.file)), c.records);
    }
}

TEST(PresetsFileTest, WritesFourFieldsAndCrLfPerRecord) {
    EXPECT_EQ(PresetsFileContent({}), "");
    EXPECT_EQ(PresetsFileContent({{"Lobby", 8, 30, "WELCOME"}, {"Hall, East", -1, 0, ""}}),
              "\"Lobby\",8,30,\"WELCOME\"\r\n\"Hall, East\",-1,0,\"\"\r\n");
}

TEST(PresetsFileTest, WhatIsWrittenReadsBackTheSame) {
    const std::vector<RawPresetRecord> records = {
        {"Lobby", 8, 30, "WELCOME"},          {"Two\r\nLines", 1, 2, "A\r\nB"}, {"Comma, here", 0, 0, ""},
        {"caf\xE9", 28, 32, "\xC0 LA CARTE"}, {"Last", 3, 4, "line end\n"},
    };
    EXPECT_EQ(ReadPresetRecords(PresetsFileContent(records)), records);
}

}  // namespace
