// The settings store on Windows: one string value per key under the Settings
// key of the program's registry branch. The test works in a branch of its own
// below HKEY_CURRENT_USER\Software and removes it at the end.
#include <windows.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/clock_text.h"
#include "core/modMain.h"
#include "platform/qt/qt_settings_store.h"
#include "settings_store_cases.h"

namespace {

// The process id keeps runs started at the same time apart. init and cleanup delete the whole
// branch, so each test function starts with no values.
const std::wstring kTestBranch =
    L"Software\\VelmKronvex-M settings test " + std::to_wstring(GetCurrentProcessId());
const std::wstring kTestSection = kTestBranch + L"\\Settings";

// Each byte maps to the UTF-16 unit of the same value, so 0xE9 becomes U+00E9. The checks below
// demand that the store stores text the same way.
std::wstring Wide(const std::string& latin1) {
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())).toStdWString();
}

// A value as another program (or an administrator with regedit) writes it.
void WriteRaw(const std::string& key, const std::string& value) {
    const std::wstring text = Wide(value);
    const LSTATUS status =
        RegSetKeyValueW(HKEY_CURRENT_USER, kTestSection.c_str(), Wide(key).c_str(), REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    // QCOMPARE returns from this helper only, so the calling test keeps running after a failure
    // here.
    QCOMPARE(status, ERROR_SUCCESS);
}

struct RawValue {
    DWORD type = REG_NONE;
    std::wstring text;
};

// A value as the registry holds it; nothing when absent.
std::optional<RawValue> ReadRaw(const std::wstring& subKey, const std::string& key) {
    DWORD type = 0;
    DWORD bytes = 0;
    const std::wstring name = Wide(key);
    // The first call passes no buffer and only asks for the size in bytes. RRF_RT_ANY admits every
    // type so the caller can check for REG_SZ, and RRF_NOEXPAND returns the text as stored.
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // One extra wide character leaves room for a terminator even if the stored value lacks one.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     text.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // Cuts the text at its first null, dropping the terminator that the byte count included.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return RawValue{type, text};
}

std::vector<std::wstring> SubKeys(const std::wstring& key) {
    std::vector<std::wstring> names;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // Key names are at most 255 characters, so 256 fits any name with its null. The length is
        // reset on each pass because the call overwrites it with the name's length.
        DWORD length = 256;
        if (RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(handle);
    return names;
}

}  // namespace

class QtSettingsRegistryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valuesAreStringsUnderTheSettingsKey();
    void valuesWrittenByOthersLoadIntoGroups();
    void absentKeyGivesDefaultEmptyKeyGivesEmpty();
};

void QtSettingsRegistryTest::init() {
    // Clears a branch that an interrupted run may have left; if there is none, the call fails and
    // nothing changes.
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestBranch.c_str());
}

void QtSettingsRegistryTest::cleanup() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kTestBranch.c_str());
}

void QtSettingsRegistryTest::valuesAreStringsUnderTheSettingsKey() {
    // Values a registry string must carry unchanged: tabs, bytes above 0x7F, line breaks, blanks
    // at both ends, a negative number and 2000 characters.
    const std::vector<std::pair<std::string, std::string>> kValues = {
        {"Group-B", "1-3,7\t8\t30\tLOBBY\t01:30:00"},
        {"Group-C", "\t0\t0\t\t0"},
        {"TextDisplayHistory", "CAF\xC9 \xE9\xFF\xA0\xB0\tSECOND"},
        {"ClockNumberHistory", "a,b,c"},
        {"MainLeft", "-401"},
        {"Padded", "  leading and trailing blanks  "},
        {"Breaks", "line\rbreak\nnext"},
        {"Long", std::string(2000, 'x')},
    };
    {
        // The store lives only in this block, and an empty result from Flush counts as success.
        QtSettingsStore store;
        for (const auto& [key, value] : kValues) store.Write(key, value);
        QCOMPARE(store.Flush(), std::nullopt);
    }
    for (const auto& [key, value] : kValues) {
        const std::optional<RawValue> raw = ReadRaw(kTestSection, key);
        QVERIFY2(raw.has_value(), key.c_str());
        QVERIFY2(raw->type == REG_SZ, key.c_str());
        QVERIFY2(raw->text == Wide(value), key.c_str());
    }
    // The section is the branch's only key: no OrganizationDefaults beside it.
    QCOMPARE(SubKeys(kTestBranch), std::vector<std::wstring>{L"Settings"});

    // A fresh store reads from the registry, not from memory.
    QtSettingsStore store;
    for (const auto& [key, value] : kValues) QCOMPARE(store.Read(key, "absent"), value);
    // The order of Keys is not relied on, so both lists are sorted before comparing.
    std::vector<std::string> keys = store.Keys();
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> expectedKeys;
    for (const auto& [key, value] : kValues) expectedKeys.push_back(key);
    std::sort(expectedKeys.begin(), expectedKeys.end());
    QCOMPARE(keys, expectedKeys);
}

void QtSettingsRegistryTest::valuesWrittenByOthersLoadIntoGroups() {
    WriteRaw("TimeWarn", "False");
    WriteRaw("Group", "C");
    WriteRaw("Group-A", "1,2\t0\t0\tALPHA\t0");
    WriteRaw("Group-B", "2-3\t8\t30\tBRAVO\t01:30:00");
    WriteRaw("Group-D", "10-12\t14\t0\tFOUR FIELDS");
    WriteRaw("Group-E", "20-22\t8");
    WriteRaw("Group-I", "100\t8\t30\tBAD CLOCK\t0");
    WriteRaw("Group-P", "56\t1\t1\tCAF\xE9\t0");

    QtSettingsStore store;
    ClockTables tables;
    FillGroupTables(tables, store);
    QCOMPARE(FormatClockList(tables.Groups[0].Clocks), std::string("1-2"));
    QCOMPARE(tables.Groups[0].DisplayText, std::string("ALPHA"));
    // Clock 2 stays with the lower group.
    QCOMPARE(FormatClockList(tables.Groups[1].Clocks), std::string("3"));
    QCOMPARE(tables.Groups[1].ZoneIndex, int16_t{8});
    QCOMPARE(tables.Groups[1].DaylightIndex, int16_t{30});
    // The duration "01:30:00" is 90 minutes, which is 5400 seconds.
    QCOMPARE(tables.Groups[1].Duration, int32_t{5400});
    QCOMPARE(FormatClockList(tables.Groups[3].Clocks), std::string("10-12"));
    // Group-D lacks the fifth field, so its duration is 0.
    QCOMPARE(tables.Groups[3].Duration, int32_t{0});
    // Damaged records load as empty groups.
    QCOMPARE(FormatClockList(tables.Groups[4].Clocks), std::string());
    QCOMPARE(FormatClockList(tables.Groups[8].Clocks), std::string());
    // The byte 0xE9 comes back as the same single byte.
    QCOMPARE(tables.Groups[15].DisplayText, std::string("CAF\xE9"));
    QCOMPARE(store.Read("TimeWarn", "True"), std::string("False"));
    QCOMPARE(store.Read("Group", "A"), std::string("C"));

    // Loading wrote nothing.
    QCOMPARE(ReadRaw(kTestSection, "Group-B")->text, Wide("2-3\t8\t30\tBRAVO\t01:30:00"));
}

void QtSettingsRegistryTest::absentKeyGivesDefaultEmptyKeyGivesEmpty() {
    CheckAbsentAndEmptyKeys();
    // The shared checks report failures through QTest, so the test stops here before using a value
    // that may be absent.
    if (QTest::currentTestFailed()) return;
    // An empty value must be stored as an empty REG_SZ string, not removed and not given another
    // type.
    QCOMPARE(ReadRaw(kTestSection, "EmptyText")->type, DWORD{REG_SZ});
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program's own branch, named before any store is made; the user's
    // settings are never opened here.
    QtSettingsStore realPlace;
    // The default branch is checked before any redirection; if it differs, the run ends with 1 and
    // no test function runs.
    if (realPlace.FileName() != "\\HKEY_CURRENT_USER\\Software\\VelmKronvex-M") {
        std::fprintf(stderr, "the store's branch is %s\n", realPlace.FileName().c_str());
        return 1;
    }
    // Every store made after this call must use the test branch, so the user's real settings are
    // never touched.
    QtSettingsStore::UseRegistryBranch(QStringLiteral("HKEY_CURRENT_USER\\") +
                                       QString::fromStdWString(kTestBranch));
    QtSettingsRegistryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "qt_settings_registry_test.moc"
