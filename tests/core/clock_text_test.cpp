/*
 * Checks the text helpers for clock lists and durations, all of which read 1-based positions in a
 * string. SkipSpaces and DigitAt are the building blocks, and ParseNumber reads a bounded number
 * and moves the position past it. ParseClockList turns text such as "1-3,7" into a flag per clock
 * and returns an error message, or empty text on success. FormatClockList writes the shortest list
 * back, and ParseDuration, FormatDuration and DurationFitsStore do the same for seconds. Most
 * tests walk a case table under SCOPED_TRACE, and several check that formatting and parsing undo
 * each other.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "clock_sets.h"
#include "core/clock_text.h"

namespace {

// Marks every clock from first to last, both included, with -1 and leaves the rest 0, so Range(5,
// 7) marks 5, 6 and 7; the indices must lie inside the set.
ClockSet Range(int first, int last) {
    ClockSet clocks{};
    for (int n = first; n <= last; ++n) clocks[static_cast<size_t>(n)] = -1;
    return clocks;
}

TEST(SkipSpaces, StopsAtFirstNonBlank) {
    struct Case {
        std::string text;
        int start;
        int expected;
    };
    // Only the space character is skipped, so "\tx" stays at 1; a start at or past the end comes
    // back unchanged, as "ab" from 5 gives 5.
    const Case kCases[] = {
        {"", 1, 1},   {"   ", 1, 4}, {"a", 1, 1},   {" a", 1, 2}, {"a  b", 2, 4},
        {"ab", 5, 5}, {"\tx", 1, 1}, {" \t", 1, 2}, {"  ", 3, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\" from " + std::to_string(c.start));
        EXPECT_EQ(SkipSpaces(c.text, c.start), c.expected);
    }
}

TEST(DigitAt, OnlyTheTenDigits) {
    struct Case {
        std::string text;
        int expected;
    };
    // Anything but the ASCII digits 0 to 9 gives -1, including the characters just before and
    // after them and bytes above 127.
    const Case kCases[] = {{"0", 0},  {"5", 5},  {"9", 9},   {"/", -1},    {":", -1},
                           {"a", -1}, {" ", -1}, {"\t", -1}, {"\xB9", -1}, {"\xB2", -1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DigitAt(c.text, 1), c.expected);
    }
    EXPECT_EQ(DigitAt("x7", 2), 7);
}

TEST(ParseNumber, ValueAndReadPosition) {
    struct Case {
        std::string text;
        int start;
        int value;
        int position;
    };
    // Leading spaces are skipped, but tabs are not. Digits accumulate while the value stays at or
    // below 32767; the next digit is consumed and dropped, and reading stops, so "1234567" gives
    // 12345 and leaves the position on the "7". With no digit the value is 0 and only the spaces
    // are passed, so a missing number differs from a 0 only in the position.
    const Case kCases[] = {
        {"5", 1, 5, 2},
        {"  42 x", 1, 42, 5},
        {"0000005", 1, 5, 8},
        {"32767", 1, 32767, 6},
        // The digit that would pass 32767 is consumed and lost.
        {"32768", 1, 3276, 6},
        {"99999", 1, 9999, 6},
        {"40000", 1, 4000, 6},
        {"123456", 1, 12345, 7},
        {"1234567", 1, 12345, 7},
        {"400001", 1, 4000, 6},
        {"abc", 1, 0, 1},
        {"   ", 1, 0, 4},
        {"", 1, 0, 1},
        {"  -7", 1, 0, 3},
        {"12 34", 3, 34, 6},
        {"7:30", 3, 30, 5},
        {"\t5", 1, 0, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        int position = c.start;
        EXPECT_EQ(ParseNumber(c.text, position), c.value);
        EXPECT_EQ(position, c.position);
    }
}

TEST(ParseClockList, ErrorTextAndMarkedClocks) {
    struct Case {
        std::string text;
        std::string error;
        ClockSet marked;
    };
    const std::string kDuplicate = "Number Occurs More Than Once: ";
    // Numbers above 99 are out of range, and text left after a dropped digit fails as "Missing
    // Comma or Dash". Clocks marked before an error stay marked: in "10-20,5-15" the second range
    // marks 5 to 9 before it meets 10, already set. "1,5-6-7" keeps only 1, because a range is
    // marked only after the delimiter that follows it has been checked.
    const Case kCases[] = {
        {"", "", {}},
        {"   ", "", {}},
        {"0-99", "", Range(0, 99)},
        {"99", "", SetOf({99})},
        {"1-3,7-8,10", "", SetOf({1, 2, 3, 7, 8, 10})},
        {"3 , 5 - 7", "", SetOf({3, 5, 6, 7})},
        {"  1, 2 ,3  ", "", SetOf({1, 2, 3})},
        {"1,2,", "", SetOf({1, 2})},
        {"1-2 , ", "", SetOf({1, 2})},
        {"007", "", SetOf({7})},
        {"00-05,0099", "", SetOf({0, 1, 2, 3, 4, 5, 99})},
        {"2-2", "", SetOf({2})},
        // A descending range marks nothing; only its last number is range-tested.
        {"10-5", "", {}},
        {"150-5", "", {}},
        {"100", "Clock Number Out Of Range", {}},
        {"5-120", "Clock Number Out Of Range", {}},
        {"99-100", "Clock Number Out Of Range", {}},
        {"123456", "Clock Number Out Of Range", {}},
        {"1234567", "Missing Comma or Dash", {}},
        {"400001", "Missing Comma or Dash", {}},
        {"150 x", "Missing Comma or Dash", {}},
        {"5 6", "Missing Comma or Dash", {}},
        {"5;6", "Missing Comma or Dash", {}},
        {"3\t5", "Missing Comma or Dash", {}},
        {",5", "Bad Numeric", {}},
        {"5,,6", "Bad Numeric", SetOf({5})},
        {"x", "Bad Numeric", {}},
        {"-5", "Bad Numeric", {}},
        {"1,2,3,x", "Bad Numeric", SetOf({1, 2, 3})},
        {"5-", "Missing Value After Dash", {}},
        {"5 -   ", "Missing Value After Dash", {}},
        {"5-x", "Badly Formed Range", {}},
        {"5--6", "Badly Formed Range", {}},
        {"5-,6", "Badly Formed Range", {}},
        {"5-6 7", "Bad Delimiter, comma expected", {}},
        {"5-6-7", "Bad Delimiter, comma expected", {}},
        {"1,5-6-7", "Bad Delimiter, comma expected", SetOf({1})},
        {"1-5,3", kDuplicate + "3", Range(1, 5)},
        {"3,1-5", kDuplicate + "3", SetOf({1, 2, 3})},
        {"7,7", kDuplicate + "7", SetOf({7})},
        {"0,00", kDuplicate + "0", SetOf({0})},
        {"10-20,5-15", kDuplicate + "10", Range(5, 20)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // Every case expects its unlisted clocks unmarked, so starting with all 100 marked shows
        // that the parser clears the whole set first.
        ClockSet clocks = Range(0, 99);  // every earlier flag must be cleared
        EXPECT_EQ(ParseClockList(clocks, c.text), c.error);
        // Comparing the formatted lists first reports a mismatch as clock lists; the next line
        // still compares every flag.
        EXPECT_EQ(FormatClockList(clocks), FormatClockList(c.marked));
        EXPECT_EQ(clocks, c.marked);
    }
}

TEST(FormatClockList, CanonicalTextAndRoundTrip) {
    struct Case {
        ClockSet clocks;
        std::string text;
    };
    // Runs of two or more clocks become "first-last" and single clocks stand alone, in rising
    // order with commas and no spaces; each text must also parse back to the same set.
    const Case kCases[] = {
        {{}, ""},
        {SetOf({1, 2, 3, 7, 8, 10}), "1-3,7-8,10"},
        {SetOf({5, 6}), "5-6"},
        {SetOf({0}), "0"},
        {SetOf({99}), "99"},
        {Range(0, 99), "0-99"},
        {SetOf({98, 99}), "98-99"},
        {SetOf({0, 2, 4}), "0,2,4"},
        {SetOf({0, 1, 99}), "0-1,99"},
        {SetOf({57, 99}), "57,99"},
        {SetOf({0, 1, 2, 50, 97, 98, 99}), "0-2,50,97-99"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatClockList(c.clocks), c.text);
        ClockSet parsed{};
        EXPECT_EQ(ParseClockList(parsed, c.text), "");
        EXPECT_EQ(parsed, c.clocks);
    }
}

TEST(FormatClockList, RandomSetsReadBackUnchanged) {
    std::mt19937 random(20240315);
    for (int round = 0; round < 2000; ++round) {
        ClockSet clocks{};
        // density is a percentage from 0 to 100; since random() % 100 is below 100, 0 marks no
        // clock and 100 marks them all.
        const int density = static_cast<int>(random() % 101);
        for (auto& flag : clocks) flag = static_cast<int>(random() % 100) < density ? -1 : 0;
        const std::string text = FormatClockList(clocks);
        ASSERT_EQ(text.find(' '), std::string::npos) << text;
        ClockSet parsed{};
        ASSERT_EQ(ParseClockList(parsed, text), "") << text;
        ASSERT_EQ(parsed, clocks) << text;
    }
}

TEST(ParseDuration, SecondsOrMinusOne) {
    struct Case {
        std::string text;
        int32_t seconds;
    };
    // Up to three colon-separated fields are read from the right as seconds, minutes and hours, so
    // "1:2:3" is 3600 + 120 + 3 = 3723. Fields may be empty or above 59. Spaces may come before a
    // number but not before a colon, and a trailing colon fails. Each field is read like
    // ParseNumber, so "1234567" leaves a digit over and fails.
    const Case kCases[] = {
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"90", 90},
        {"1:30", 90},
        {"0:90", 90},
        {"1:00:00", 3600},
        {"01:30:00", 5400},
        {"1:2:3", 3723},
        {"  1:30  ", 90},
        {":30", 30},
        {"::5", 5},
        {"1::2", 3602},
        {"1: 2", 62},
        {"100:00:00", 360000},
        {"32767:59:59", 117964799},
        {"32767:32767:32767", 119959987},
        // The digit that would pass 32767 is dropped.
        {"99999", 9999},
        {"40000", 4000},
        {"1 :2", -1},
        {"1 : 30", -1},
        {"1:2:3:4", -1},
        {"1:", -1},
        {"1:30:", -1},
        {"::", -1},
        {":", -1},
        {"abc", -1},
        {"-5", -1},
        {"5\t", -1},
        {"1.5", -1},
        {"123456", 12345},
        {"1234567", -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(ParseDuration(c.text), c.seconds);
    }
}

TEST(FormatDuration, HoursMinutesSeconds) {
    struct Case {
        int32_t seconds;
        std::string text;
    };
    // Zero alone is written "0"; any other count gets at least two digits in each field, and hours
    // grow past two digits as needed.
    const Case kCases[] = {
        {0, "0"},
        {1, "00:00:01"},
        {59, "00:00:59"},
        {90, "00:01:30"},
        {3723, "01:02:03"},
        {5400, "01:30:00"},
        {35999, "09:59:59"},
        {36000, "10:00:00"},
        {86399, "23:59:59"},
        {360000, "100:00:00"},
        {117964799, "32767:59:59"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatDuration(c.seconds), c.text);
        EXPECT_EQ(ParseDuration(c.text), c.seconds);
    }
}

// Hours are read back as a number that stops at 32767: a longer duration
// would come back from the store as another one.
TEST(DurationFitsStore, OnlyDurationsThatReadBackAsThemselves) {
    struct Case {
        int32_t seconds;
        bool fits;
    };
    // Only 0 up to 32767 * 3600 + 59 * 60 + 59 = 117964799 seconds fit.
    const Case kCases[] = {
        {0, true},           {1, true},   {360000, true}, {117964799, true},  // 32767:59:59
        {117964800, false},  // 32768:00:00 would read back as 3276:00:00
        {119959987, false},  // what "32767:32767:32767" means
        {2147483647, false}, {-1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(DurationFitsStore(c.seconds), c.fits);
        if (c.seconds >= 0) {
            // For each non-negative count, fitting must mean exactly that formatting then parsing
            // gives the count back.
            EXPECT_EQ(ParseDuration(FormatDuration(c.seconds)) == c.seconds, c.fits);
        }
    }
}

TEST(TrimBlanks, OnlySpacesAtBothEnds) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Only spaces are removed: tabs at the ends stay, and " \t " keeps its tab.
    const Case kCases[] = {{"", ""}, {"   ", ""}, {"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {" \t ", "\t"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        EXPECT_EQ(TrimBlanks(c.text), c.expected);
    }
}

}  // namespace
