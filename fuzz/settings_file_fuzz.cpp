// The settings file's text: any file reads without fault, writing it back
// loses nothing the program reads, and any value set reads back as it was.
#include <cstdint>
#include <string>

#include "core/settings_file.h"
#include "fuzz_check.h"

namespace {

// Every key of the first reading is in the second with the same value. (A
// key from a section whose name starts with '/' can join the section once
// written back: QSettings writes such a key so too.)
void RequireKept(const SettingsFileText& a, const SettingsFileText& b) {
    for (const std::string& key : a.Keys())
        Require(a.Value(key) == b.Value(key), "written back, a value is kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input = TextOf(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        const SettingsFileText file = SettingsFileText::Parse(input);
        const SettingsFileText again = SettingsFileText::Parse(file.Text());
        RequireKept(file, again);
        return 0;
    }
    // A key and a value from the input, set over a file that already holds the key.
    const size_t split = input.find('\n');
    const std::string key = input.substr(0, split);
    const std::string value = split == std::string::npos ? "" : input.substr(split + 1);
    // '/' separates QSettings' groups: no key of the section holds one.
    if (key.empty() || key.find('/') != std::string::npos) return 0;
    SettingsFileText file = SettingsFileText::Parse("[Settings]\n" + key + "=old\n[Other]\nx=1\n");
    file.Set(key, value);
    const SettingsFileText read = SettingsFileText::Parse(file.Text());
    Require(read.Value(key) == value, "a value set reads back as it was");
    return 0;
}
