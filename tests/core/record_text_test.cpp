/*
 * Tests the helpers for texts kept as TAB-separated records. IsRecordBreak accepts only TAB, CR
 * and LF. CleanRecordText replaces each of those bytes with one blank and leaves every other byte,
 * Latin-1 letters and other control codes included, as it is. SplitStoredHistory splits a stored
 * history at TABs into at most ten trimmed, non-empty entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record_text.h"

namespace {

TEST(CleanRecordText, BreaksBecomeBlanks) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The replacement is one for one, so CR LF becomes two blanks ("A\r\nB" gives "A  B").
    const Case kCases[] = {
        {"", ""},
        {"MAIN LOBBY", "MAIN LOBBY"},
        {"A\tB", "A B"},
        {"\tA\t", " A "},
        {"A\r\nB", "A  B"},
        {"A\nB\rC", "A B C"},
        {"\xE9t\xE9", "\xE9t\xE9"},  // Latin-1 letters stay
        {"A\x01"
         "B",
         "A\x01"
         "B"},  // other control characters are not record breaks
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CleanRecordText(c.text), c.expected);
    }
}

// Empty pieces are dropped but still use up one of the ten pieces. In the "rest after empty
// pieces" case, nine leading TABs give nine empty pieces, and the tenth takes everything after
// them, its TABs turned to blanks and trimmed: "TENTH ELEVENTH  TWELFTH". A rest that is only TABs
// trims to nothing and is dropped. CR and LF do not split entries; they turn into blanks.
TEST(SplitStoredHistory, TenEntriesAtMostNoneWithABreak) {
    struct Case {
        const char* name;
        std::string stored;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {"empty", "", {}},
        {"one", "LOBBY", {"LOBBY"}},
        {"blanks trimmed", "  LOBBY  \t OFFICE", {"LOBBY", "OFFICE"}},
        {"empty pieces skipped", "A\t\t  \tB\t", {"A", "B"}},
        {"ten", "1\t2\t3\t4\t5\t6\t7\t8\t9\t10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"the tenth piece keeps the rest, its TABs as blanks",
         "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10 11"}},
        {"the rest after empty pieces",
         "\t\t\t\t\t\t\t\t\tTENTH\tELEVENTH\t\tTWELFTH\t",
         {"TENTH ELEVENTH  TWELFTH"}},
        {"a rest of TABs alone is empty", "A\t\t\t\t\t\t\t\t\t\t\t", {"A"}},
        {"line ends become blanks", "A\r\nB\tC\nD", {"A  B", "C D"}},
        {"a line end alone is empty", "\r\n\tA", {"A"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitStoredHistory(c.stored), c.expected);
    }
}

TEST(IsRecordBreak, TabCarriageReturnAndLineFeedOnly) {
    // All 256 byte values are tried, so any byte other than 9, 10 and 13 that counts as a break
    // fails with its code.
    for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        EXPECT_EQ(IsRecordBreak(c), code == 9 || code == 10 || code == 13) << code;
    }
}

}  // namespace
