// The settings file's text: what a file reads as, and the exact bytes written.
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A file with the given values set, as written.
std::string Written(const std::vector<std::pair<std::string, std::string>>& values,
                    const std::string& before = "") {
    // The starting text is parsed, each value is Set in order, and the result is rendered. With no
    // starting text, this shows exactly what Set alone writes.
    SettingsFileText file = SettingsFileText::Parse(before);
    for (const auto& [key, value] : values) file.Set(key, value);
    return file.Text();
}

// Each case pairs a value with the text that follows "Key=" in the file; the test also reads it
// back.
struct WriteCase {
    const char* name;
    std::string value;
    std::string line;  // as the file holds it
};

// A comma, semicolon, equals sign or edge blank quotes the whole value. TAB, CR, LF, quote,
// backslash and other control bytes get backslash escapes instead. A leading @ is doubled so it is
// not read as a typed form. Latin-1 bytes go out as UTF-8, so 0xC9 becomes C3 89. A \x escape
// takes in the hex digits after it, so a hex digit right after one is escaped too: "\x01a" is
// written "\x1\x61". A NUL moves the whole value into @String(...).
const WriteCase kWriteCases[] = {
    {"group record", "1-3\t8\t30\tLOBBY\t01:30:00", "1-3\\t8\\t30\\tLOBBY\\t01:30:00"},
    {"group record with a comma", "1-3,7\t8\t30\tLOBBY\t0", "\"1-3,7\\t8\\t30\\tLOBBY\\t0\""},
    {"empty group", "\t0\t0\t\t0", "\\t0\\t0\\t\\t0"},
    {"empty text", "", ""},
    {"Latin-1 as UTF-8", "CAF\xC9 \xE9\xFF\xA0", "CAF\xC3\x89 \xC3\xA9\xC3\xBF\xC2\xA0"},
    {"comma quotes the whole", "a,b", "\"a,b\""},
    {"semicolon quotes the whole", "a;b", "\"a;b\""},
    {"equals sign quotes the whole", "a=b", "\"a=b\""},
    {"leading blank", " x", "\" x\""},
    {"trailing blank", "x ", "\"x \""},
    {"leading TAB is escaped, not quoted", "\tx", "\\tx"},
    {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
    {"leading at sign doubled", "@at", "@@at"},
    {"at sign inside kept", "a@b", "a@b"},
    {"line ends", "a\rb\nc", "a\\rb\\nc"},
    {"control character, then a hex digit",
     "\x01"
     "a\x01g",
     "\\x1\\x61\\x1g"},
    {"hex digits after an escape stay escaped",
     "\x1f"
     "12",
     "\\x1f\\x31\\x32"},
    {"named escapes", "\a\b\f\v", "\\a\\b\\f\\v"},
    {"DEL as it is", "\x7f", "\x7f"},
    {"NUL wraps the text", std::string("a\0b", 3), "@String(a\\0\\x62)"},
    {"NUL and at sign", std::string("@\0", 2), "@String(@\\0)"},
    {"hash is no comment", "#x", "#x"},
    {"brackets", "[Section]", "[Section]"},
};

TEST(SettingsFileTest, ValuesAreWrittenAsQSettingsWritesThem) {
    for (const WriteCase& c : kWriteCases) {
        SCOPED_TRACE(c.name);
        // The file holds only the section header and this one key line, both ending in LF.
        EXPECT_EQ(Written({{"Key", c.value}}), "[Settings]\nKey=" + c.line + "\n");
        // And read back as they were.
        EXPECT_EQ(SettingsFileText::Parse(Written({{"Key", c.value}})).Value("Key"), c.value);
    }
}

// A prefix sorts before its longer key ("Group" before "Group-A"), and upper case sorts before
// lower case. In key names a blank becomes %20, byte 0xE9 becomes %E9, and "/" is written as a
// backslash.
TEST(SettingsFileTest, KeysAreSortedAndEscaped) {
    EXPECT_EQ(Written({{"TimeWarn", "False"}, {"Group-A", "x"}, {"Group", "A"}, {"MainLeft", "-401"}}),
              "[Settings]\nGroup=A\nGroup-A=x\nMainLeft=-401\nTimeWarn=False\n");
    EXPECT_EQ(Written({{"a b", "1"}, {"caf\xE9", "2"}, {"x/y", "3"}, {"_.-", "4"}}),
              "[Settings]\n_.-=4\na%20b=1\ncaf%E9=2\nx\\y=3\n");
    // Upper case sorts before lower case, as QSettings orders them.
    EXPECT_EQ(Written({{"b", "1"}, {"B", "2"}, {"a", "3"}}), "[Settings]\nB=2\na=3\nb=1\n");
}

// Nothing set means no [Settings] header at all. A file holding only a comment and an empty
// section renders as empty text.
TEST(SettingsFileTest, NothingSetWritesNothing) {
    EXPECT_EQ(Written({}), "");
    EXPECT_EQ(Written({}, "\n; only a comment\n[Settings]\n"), "");
}

// A file as QSettings left it is written back byte for byte, other sections
// where QSettings keeps them: sorted by name, [General] first.
TEST(SettingsFileTest, OtherSectionsAreKeptWhereQSettingsKeepsThem) {
    // [General] comes first and the other sections follow sorted, with "a%20b" after "Zeta"
    // because upper case sorts first. Sections are separated by a single empty line. Setting Group
    // rewrites only that line.
    const std::string written =
        "[General]\nlost=no\n\n[Alpha]\nx=1\n\n[Settings]\nGroup=C\nGroup-C=5\\t0\\t0\\tFIRST\\t0\n\n"
        "[Zeta]\nz=\"a,b\"\n\n[a%20b]\nw=1\n";
    EXPECT_EQ(SettingsFileText::Parse(written).Text(), written);
    EXPECT_EQ(Written({{"Group", "D"}}, written),
              "[General]\nlost=no\n\n[Alpha]\nx=1\n\n[Settings]\nGroup=D\nGroup-C=5\\t0\\t0\\tFIRST\\t0\n\n"
              "[Zeta]\nz=\"a,b\"\n\n[a%20b]\nw=1\n");

    // A hand-made file, rewritten as QSettings rewrites it: keys before any
    // header belong to [General], comments and sections without keys go.
    const std::string hand = "top=1\r\n[Zeta]\r\nz = 2 ; note\r\n\r\n\r\n[Beta]\n\n; c\nb=3\n[Empty]\n;x\n";
    // Here CR LF becomes LF, and "z = 2 ; note" loses its blanks and comment. The empty [Empty]
    // section and the comment lines are dropped, and top=1 moves into a [General] section placed
    // first. [Settings] is inserted in sorted place between Beta and Zeta.
    EXPECT_EQ(Written({{"Group", "A"}}, hand),
              "[General]\ntop=1\n\n[Beta]\nb=3\n\n[Settings]\nGroup=A\n\n[Zeta]\nz=2\n");
}

// A value of nullopt means Value reports the key as absent, which differs from an empty value.
struct ReadCase {
    const char* name;
    std::string file;
    std::string key;
    std::optional<std::string> value;
};

// Unquoted commas make a list whose items are trimmed and rejoined with a bare comma. Inside a
// list, @Rect reads as empty and @String(3) as 3. Octal \101 and hex \x41 both give A. A hex
// escape is cut to 16 bits, so \x10041 gives 0x0041, which is A. Any character beyond Latin-1, and
// any faulty UTF-8 byte inside the text, reads as '?'. An incomplete sequence at the line end is
// dropped. In a repeated [Settings] section, k keeps the 1 from its first part. @Invalid() counts
// as absent.
const ReadCase kReadCases[] = {
    {"plain", "[Settings]\nGroup=C\n", "Group", "C"},
    {"absent key", "[Settings]\nGroup=C\n", "TimeWarn", std::nullopt},
    {"empty value is present", "[Settings]\nGroup=\n", "Group", ""},
    {"other section", "[Other]\nGroup=C\n", "Group", std::nullopt},
    {"section names are case-sensitive", "[settings]\nGroup=C\n", "Group", std::nullopt},
    {"keys are case-sensitive", "[Settings]\ngroup=C\n", "Group", std::nullopt},
    {"blanks around key and value", "[Settings]\n  Group \t=  C  \n", "Group", "C"},
    {"quoted blanks stay", "[Settings]\nk=\"  C  \"\n", "k", "  C  "},
    {"escapes", "[Settings]\nk=1\\t2\\n3\\\\4\\\"5\\x41\\101\\?\n", "k", "1\t2\n3\\4\"5AA?"},
    {"escaped TAB at the end is kept", "[Settings]\nk=a\\t\n", "k", "a\t"},
    {"hex escape cut to 16 bits, beyond Latin-1", "[Settings]\nk=\\x10041\n", "k", "A"},
    {"hex escape beyond Latin-1", "[Settings]\nk=\\x263a!\n", "k", "?!"},
    {"unknown escape drops the backslash", "[Settings]\nk=a\\qb\n", "k", "ab"},
    {"list joined by commas", "[Settings]\nk=1, 2 ,3\n", "k", "1,2,3"},
    {"quoted comma is no list", "[Settings]\nk=\"1,2\"\n", "k", "1,2"},
    {"list item with an at sign", "[Settings]\nk=@x,2\n", "k", "@x,2"},
    {"list item with a typed form", "[Settings]\nk=@Rect(1 2 3 4),2,@String(3)\n", "k", ",2,3"},
    {"list item with a doubled at sign", "[Settings]\nk=@@x,2\n", "k", "@x,2"},
    {"comment after the value", "[Settings]\nk=abc ; note\n", "k", "abc"},
    {"semicolon inside quotes", "[Settings]\nk=\"a;b\"\n", "k", "a;b"},
    {"comment line", "[Settings]\n; k=1\nk=2\n", "k", "2"},
    {"hash is no comment", "[Settings]\n#k=1\n", "#k", "1"},
    {"line carried over by a backslash", "[Settings]\nk=ab\\\ncd\n", "k", "abcd"},
    {"quotes carry over a line end", "[Settings]\nk=\"ab\ncd\"\n", "k", "ab\ncd"},
    {"CR LF line ends", "[Settings]\r\nk=1\r\nj=2\r\n", "j", "2"},
    {"later key wins", "[Settings]\nk=1\nk=2\n", "k", "2"},
    {"repeated sections are one", "[Settings]\nk=1\n[Other]\nk=9\n[Settings]\nj=2\n", "k", "1"},
    {"header without its bracket", "[Settings\nk=1\n", "k", "1"},
    {"header with blanks", "[ Settings ]\nk=1\n", "k", "1"},
    {"escaped section name", "[Sett%69ngs]\nk=1\n", "k", "1"},
    {"escaped key", "[Settings]\nGroup%2DA=1\n", "Group-A", "1"},
    {"key with a blank escaped", "[Settings]\na%20b=1\n", "a b", "1"},
    {"UTF-8 to Latin-1", "[Settings]\nk=CAF\xC3\xA9\n", "k", "CAF\xE9"},
    {"UTF-8 beyond Latin-1", "[Settings]\nk=\xE2\x82\xAC!\n", "k", "?!"},
    {"faulty UTF-8", "[Settings]\nk=caf\xE9 x\n", "k", "caf? x"},
    {"UTF-8 cut off at the end", "[Settings]\nk=caf\xE9\n", "k", "caf"},
    {"byte order mark", "\xEF\xBB\xBF[Settings]\nk=1\n", "k", "1"},
    {"doubled at sign", "[Settings]\nk=@@x\n", "k", "@x"},
    {"NUL form", "[Settings]\nk=@String(a\\0b)\n", "k", std::string("a\0b", 3)},
    {"invalid form is no value", "[Settings]\nk=@Invalid()\n", "k", std::nullopt},
    {"byte array form", "[Settings]\nk=@ByteArray(xyz)\n", "k", "xyz"},
    {"rectangle form holds no text", "[Settings]\nk=@Rect(1 2 3 4)\n", "k", ""},
    {"rectangle form with wrong arguments", "[Settings]\nk=@Rect(1 2)\n", "k", "@Rect(1 2)"},
    {"line without an equals sign", "[Settings]\nnonsense\nk=1\n", "k", "1"},
    {"equals sign inside quotes", "[Settings]\nk\"=\"=1\n", "k\"=\"", "1"},
};

TEST(SettingsFileTest, FilesReadAsQSettingsReadsThem) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SettingsFileText::Parse(c.file).Value(c.key), c.value);
    }
}

// Only direct keys of [Settings] count: "sub\c" is a subkey and is left out, and [Settings%2Fx] is
// another section. A is listed even though Value reports it absent, and it sorts before b.
TEST(SettingsFileTest, KeysOfTheSectionOnly) {
    const SettingsFileText file = SettingsFileText::Parse(
        "[General]\na=1\n[Settings]\nb=1\nsub\\c=1\nA=@Invalid()\n[Settings%2Fx]\nd=1\n");
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{"A", "b"}));
}

// Values the file did not change are written as QSettings would: lists with
// ", ", forms it does not know kept.
TEST(SettingsFileTest, UntouchedValuesAreWrittenBackInQSettingsForm) {
    // A file's untouched values are still rewritten in normal form. The list is rejoined with ", "
    // and keeps its quoted item, and the unquoted edge blank is trimmed. The plain \0 becomes an
    // @String form with its following b hex-escaped. @Rect is kept verbatim, and the UTF-8 euro
    // sign stays as it was, although reading it gives '?'.
    const std::string hand =
        "[Settings]\nlist=1,2 , \"3,4\"\ntyped=@Rect(1 2 3 4)\nnul=a\\0b\nat=@@x\nblank= x "
        "\nunicode=\xE2\x82\xAC\n";
    EXPECT_EQ(Written({{"new", "1"}}, hand),
              "[Settings]\nat=@@x\nblank=x\nlist=1, 2, \"3,4\"\nnew=1\nnul=@String(a\\0\\x62)\ntyped=@Rect(1 "
              "2 3 4)\n"
              "unicode=\xE2\x82\xAC\n");
}

// Fixed seed 7 makes any failure repeatable. First, every byte value followed by "1" is tested, so
// each possible escape is followed by a digit. Then 3000 values of 0 to 12 bytes follow: even i
// draws any byte, and odd i draws from the special set.
TEST(SettingsFileTest, EveryLatin1TextReadsBackAsWritten) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 12);
    // Short texts made mostly of the characters the format treats specially.
    static constexpr char kSpecial[] = " \t\r\n\",;=\\@#[]%x01aF\0\x7f\xe9\xff";
    // The length drops only the literal's closing NUL, so the embedded \0 stays among the
    // specials.
    const std::string special(kSpecial, sizeof kSpecial - 1);
    std::uniform_int_distribution<size_t> pick(0, special.size() - 1);
    std::vector<std::string> values;
    for (int c = 0; c < 256; ++c) values.push_back(std::string(1, static_cast<char>(c)) + "1");
    for (int i = 0; i < 3000; ++i) {
        std::string value;
        for (int n = length(random); n > 0; --n)
            value += i % 2 ? special[pick(random)] : static_cast<char>(byte(random));
        values.push_back(value);
    }
    SettingsFileText file;
    for (size_t i = 0; i < values.size(); ++i) file.Set("k" + std::to_string(i), values[i]);
    const SettingsFileText read = SettingsFileText::Parse(file.Text());
    // ASSERT stops at the first value that reads back wrong and reports its index.
    for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(read.Value("k" + std::to_string(i)), values[i]) << i;
    // Written once more, nothing moves.
    EXPECT_EQ(read.Text(), file.Text());
}

}  // namespace
