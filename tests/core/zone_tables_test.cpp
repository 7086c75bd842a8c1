#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/zone_tables.h"

namespace {

struct Entry {
    std::string label;
    int code;
};

// Written out from the product's published tables, not from the code.
const std::vector<Entry> kExpectedZones = {
    {"(16) CLOCK OFF", 16},
    {"(20) UTC-12 (Yankee) IDLW International Date Line West", 20},
    {"(21) UTC-11 (Xray) MIT Midway Islands Time", 21},
    {"(22) UTC-10 (Whiskey) HST Hawaiian Standard Time ", 22},
    {"(23) UTC-9 (Victor) AKT Alaska Standard Time ", 23},
    {"(24) UTC-8 (Uniform) PST Pacific Standard Time ", 24},
    {"(25) UTC-7 (Tango) MST Mountain Standard Time ", 25},
    {"(26) UTC-6 (Sierra) CST Central Standard Time ", 26},
    {"(27) UTC-5 (Romeo) EST Eastern Standard Time ", 27},
    {"(28) UTC-4 (Quebec) AST Atlantic Standard Time ", 28},
    {"(29) UTC-3 (Papa) AGT Argentina Standard Time", 29},
    {"(30) UTC-2 (Oscar) ", 30},
    {"(31) UTC-1 (November) CAT Central African Time", 31},
    {"(0) UTC+0 (Zulu) GMT Greenwich Mean Time ", 0},
    {"(0) UTC+0 (Zulu) WET Western Europe Time", 0},
    {"(1) UTC+1 (Alpha) CET Central Europe Time ", 1},
    {"(2) UTC+2 (Bravo) EET Eastern Europe Time)", 2},
    {"(3) UTC+3 (Charlie) MSK Moscow Time ", 3},
    {"(4) UTC+4 (Delta) NET Near East Time", 4},
    {"(5) UTC+5 (Echo) PLT Pakistan Lahore Time", 5},
    {"(6) UTC+6 (Foxtrot) BST Bangladesh Standard Time", 6},
    {"(7) UTC+7 (Golf) VST Vietnam Standard Time", 7},
    {"(8) UTC+8 (Hotel) AWT Australian Western Standard Time ", 8},
    {"(9) UTC+9 (India) ", 9},
    {"(10) UTC+10 (Kilo) AEST Australian Eastern Standard Time ", 10},
    {"(11) UTC+11 (Lima) ", 11},
    {"(12) UTC+12 (Mike) ", 12},
    {"(13) UTC+13 ", 13},
    {"(14) UTC+14", 14},
};

const std::vector<Entry> kExpectedDaylight = {
    {"(0) none ", 0},
    {"(1) 1st Sunday in Apr. 0159-0300 to Last Sunday in Oct. 0159-0100", 0},
    {"(2) 3rd Sunday in Oct. 0159-0300 to 2nd Sunday in Feb. 0159-0100", 0},
    {"(3) 3rd Sunday in Oct. 0159-0300 to 1st Sunday in Mar. 0159-0100", 0},
    {"(4) 3rd Sunday in Oct. 0159-0300 to 2nd Sunday in Mar. 0159-0100", 0},
    {"(5) Last  Sunday in Mar. 0159-0300 to Last Sunday in Oct. 0159-0100", 0},
    {"(6) Last  Sunday in Mar. 0159-0300 to Last Sunday in Sep. 0159-0100", 0},
    {"(7) 4th Sunday in Apr. 0159-0300 to 1st Sunday in Sep. 0159-0100", 0},
    {"(8) Last Sunday in Oct. 0159-0300 to 3rd Sunday in Mar. 0159-0100", 0},
    {"(9)  Forced hour", 0},
    {"(10)  Forced half hour", 10},
    {"(11) 2nd Sunday in Oct 0159-0300 to 3rd Sunday in Mar. 0159-0100", 11},
    {"(12) 1st Sunday in Apr. 0159-0300 to Last Sunday in Oct. 0159-0100", 12},
    {"(13) Last Sunday in Oct. 0159-0300 to Last Sunday in Mar. 0259-0200", 13},
    {"(14) Apr. 1 0059-0000 to Oct. 1  0159-0100", 14},
    {"(15) 1st Sunday in Oct. 0159-0300 to 1st Sunday in Mar. on or after 15th 0259-0200", 15},
    {"(16) Last Sunday in Mar. 0259-0400 to Last Sunday in Oct. 0359-0300", 16},
    {"(17) Last Sunday in Mar. 0059-0000 to Last Sunday in Sep. 0159-0100", 17},
    {"(18) May 1 0059-0000 to Oct. 16 0159-0100", 18},
    {"(19) May 1 0159-0300 to Oct. 1  0259-0200", 19},
    {"(20) Last Sunday in Mar. 0059-0000 to Last Sunday in Oct. 0159-0100", 20},
    {"(21) 1st Sunday in Mar. on or after 14th 0059-0000 to 1st Sunday in Oct. on or after 8th 0159-0100",
     21},
    {"(22) 1st Sunday in Oct. 0159-0300 to 1st Sunday in Feb. on or after 11th 0259-0200", 22},
    {"(23) 1st Sunday in Oct on or after 9th  0159-0300 to 1st Sunday in Mar. on or after 9th 0259-0200", 23},
    {"(24) Mar. 21 0159-0300 to Sept. 23 0259-0200", 24},
    {"(25) Forced Quarter Hour", 25},
    {"(26) Forced Three-Quarter Hour", 26},
    {"(27) Last Wednesday in Apr. 2359-0100 to Last Wednesday in Oct. 2359-2300  ", 27},
    {"(28) Last Sunday in Mar. 0159-0300 to Last Sunday in Nov. 0159-0100", 28},
    {"(29) 1st Sunday in Mar. 0159-0300 to Last Sunday in Nov. 0159 - 0100", 29},
    {"(30) 2nd Sunday in Mar. 0159-0300 to 1st Sunday in Nov. 0159-0100", 30},
    {"(31) 1st Sunday in Oct. 0159-0300 to 1st Sunday in Apr. 0159-0100", 31},
    {"(32) Last Sunday in Sept. 0159-0300 to 1st Sunday in Apr. 0159-0100", 32},
};

TEST(ZoneTables, CountsMatchTheTables) {
    EXPECT_EQ(kZoneCount, 29);
    EXPECT_EQ(kDaylightCount, 33);
    ASSERT_EQ(kExpectedZones.size(), 29u);
    ASSERT_EQ(kExpectedDaylight.size(), 33u);
}

TEST(ZoneTables, EveryZoneLabelAndCodeVerbatim) {
    for (int position = 0; position < kZoneCount; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(ZoneLabel(position), kExpectedZones[static_cast<size_t>(position)].label);
        EXPECT_EQ(ZoneCode(position), kExpectedZones[static_cast<size_t>(position)].code);
    }
}

TEST(ZoneTables, EveryDaylightLabelAndCodeVerbatim) {
    for (int position = 0; position < kDaylightCount; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(DaylightLabel(position), kExpectedDaylight[static_cast<size_t>(position)].label);
        EXPECT_EQ(DaylightCode(position), kExpectedDaylight[static_cast<size_t>(position)].code);
    }
}

// Only a hand-edited store holds such positions; they show and send as position 0.
TEST(ZoneTables, PositionsOutsideTheTableActAsPositionZero) {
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
