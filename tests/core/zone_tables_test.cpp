/*
 * Checks the zone and daylight tables against a data file of published entries, position by
 * position, and pins down the odd spacing, brackets and shared codes of the published labels. The
 * file is read into two lists by table name, and the counts are asserted before any entry is
 * compared. Positions outside either table are checked to fall back to fixed labels and codes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/zone_tables.h"

namespace {

struct Entry {
    int position = 0;
    int code = 0;
    std::string label;
};

struct PublishedTables {
    std::vector<Entry> zones;
    std::vector<Entry> daylight;
};

// The tables as published, kept in a data file written from the product's
// tables rather than from the code.
PublishedTables ReadPublishedTables() {
    PublishedTables tables;
    // VK_TEST_DATA_DIR must be a string literal to join the file name; if the file cannot be
    // opened the loop reads nothing and the size assertions in the test fail.
    std::ifstream file(VK_TEST_DATA_DIR "/zone_tables.txt");
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string table;
        Entry entry;
        // Each line reads as a table name, a position, a code, then the label in double quotes;
        // any table word other than zone files the entry as daylight.
        words >> table >> entry.position >> entry.code;
        // The label runs from the first to the last quote, so quotes inside it are kept and blanks
        // at either end survive.
        const size_t open = line.find('"');
        const size_t close = line.rfind('"');
        // A failed number read or a missing or lone quote marks the line unreadable; it is
        // reported and skipped rather than ending the read.
        if (!words || open == std::string::npos || close <= open) {
            ADD_FAILURE() << "unreadable line: " << line;
            continue;
        }
        entry.label = line.substr(open + 1, close - open - 1);
        (table == "zone" ? tables.zones : tables.daylight).push_back(entry);
    }
    return tables;
}

TEST(ZoneTables, EveryLabelAndCodeAsPublished) {
    const PublishedTables published = ReadPublishedTables();
    // Asserting the counts first makes a missing or short data file fail instead of passing with
    // nothing compared.
    ASSERT_EQ(published.zones.size(), static_cast<size_t>(kZoneCount));
    ASSERT_EQ(published.daylight.size(), static_cast<size_t>(kDaylightCount));
    for (const Entry& entry : published.zones) {
        SCOPED_TRACE("zone position " + std::to_string(entry.position));
        EXPECT_EQ(ZoneLabel(entry.position), entry.label);
        EXPECT_EQ(ZoneCode(entry.position), entry.code);
    }
    for (const Entry& entry : published.daylight) {
        SCOPED_TRACE("daylight position " + std::to_string(entry.position));
        EXPECT_EQ(DaylightLabel(entry.position), entry.label);
        EXPECT_EQ(DaylightCode(entry.position), entry.code);
    }
}

// The quirks of the published labels are kept as they are: operators and
// stored presets know the entries by these exact texts.
TEST(ZoneTables, QuirksOfThePublishedLabelsAreKept) {
    EXPECT_EQ(DaylightLabel(0), "(0) none ") << "trailing blank";
    EXPECT_EQ(ZoneLabel(3), "(22) UTC-10 (Whiskey) HST Hawaiian Standard Time ") << "trailing blank";
    // Only the first 14 characters are compared, which cover the two blanks after Last.
    EXPECT_EQ(DaylightLabel(5).substr(0, 14), "(5) Last  Sund") << "doubled blank";
    EXPECT_EQ(DaylightLabel(9), "(9)  Forced hour") << "doubled blank";
    EXPECT_EQ(ZoneLabel(16), "(2) UTC+2 (Bravo) EET Eastern Europe Time)") << "stray closing bracket";
    for (int position = 0; position <= 9; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(DaylightCode(position), 0) << "positions 0 to 9 share code 0";
    }
    EXPECT_EQ(ZoneCode(13), 0);
    EXPECT_EQ(ZoneCode(14), 0) << "two zone positions share code 0";
}

// Only a hand-edited store holds such positions; they show and send as position 0.
TEST(ZoneTables, PositionsOutsideTheTableActAsPositionZero) {
    // 29 and 33 fall outside the zone table, and both ends of the 16-bit range are tried.
    for (int position : {-32768, -1, 29, 33, 32767}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(ZoneLabel(position), "(16) CLOCK OFF");
        EXPECT_EQ(ZoneCode(position), 16);
    }
    for (int position : {-32768, -1, 33, 34, 32767}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(DaylightLabel(position), "(0) none ");
        EXPECT_EQ(DaylightCode(position), 0);
    }
    // 29 is still inside the daylight table.
    EXPECT_EQ(DaylightCode(29), 29);
}

}  // namespace
