/*
 * Holds two fixed tables of labelled entries, one of zones and one of daylight-saving rules, and
 * answers lookups in both directions: from a table position to its label or code, and from a code
 * back to a position. The forward lookups share EntryAt, which maps any position outside the table
 * to entry 0 and returns a reference into the static table, so the result stays valid for the
 * whole run. The reverse lookups share PositionOfCode, a linear scan that stops at the first
 * match. The array sizes come from the counts in the header: an initializer list longer than the
 * count fails to compile, while a shorter one leaves the trailing entries with an empty label and
 * code 0.
 */
#include "zone_tables.h"

#include <array>

namespace {

// One table row, a label and the byte code that goes with it; the row's place in its array is the
// position callers use.
struct ZoneEntry {
    std::string label;
    uint8_t code;
};

// Positions 13 and 14 both hold code 0, so ZonePositionOfCode(0) gives 13; a code held by no row,
// such as 17, gives -1.
const std::array<ZoneEntry, kZoneCount> kZoneTable = {{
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
}};

// Positions 0 through 9 all hold code 0, so DaylightPositionOfCode(0) gives 0 and DaylightCode of
// any of those positions sends 0.
const std::array<ZoneEntry, kDaylightCount> kDaylightTable = {{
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
}};

template <size_t N>
const ZoneEntry& EntryAt(const std::array<ZoneEntry, N>& table, int position) {
    // The signed test catches negative positions before the cast to size_t; for the zone table,
    // positions -1 and 29 both return the "(16) CLOCK OFF" row.
    return position >= 0 && position < static_cast<int>(N) ? table[static_cast<size_t>(position)] : table[0];
}

template <size_t N>
int16_t PositionOfCode(const std::array<ZoneEntry, N>& table, uint8_t code) {
    // Scans in table order and returns at the first match, so the lowest of several positions
    // sharing a code wins; the cast to int16_t holds because both tables are far shorter than its
    // range.
    for (size_t i = 0; i < N; ++i) {
        if (table[i].code == code) return static_cast<int16_t>(i);
    }
    return -1;
}

}  // namespace

const std::string& ZoneLabel(int position) {
    return EntryAt(kZoneTable, position).label;
}
uint8_t ZoneCode(int position) {
    return EntryAt(kZoneTable, position).code;
}
const std::string& DaylightLabel(int position) {
    return EntryAt(kDaylightTable, position).label;
}
uint8_t DaylightCode(int position) {
    return EntryAt(kDaylightTable, position).code;
}
int16_t ZonePositionOfCode(uint8_t code) {
    return PositionOfCode(kZoneTable, code);
}
int16_t DaylightPositionOfCode(uint8_t code) {
    return PositionOfCode(kDaylightTable, code);
}
