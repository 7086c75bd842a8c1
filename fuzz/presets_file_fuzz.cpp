// The presets file: any bytes load into a store without a fault; a store
// saved and loaded again holds the same presets and its file the same bytes;
// records written by the format read back as themselves.
#include <cstdint>
#include <string>
#include <vector>

#include "fake_file_system.h"
#include "fuzz_check.h"
#include "presets/presets_file.h"
#include "presets/presets_store.h"

namespace {

const std::string kFolder = "/home/op/.local/share/VelmKronvex-M";
const std::string kPath = kFolder + "/VelmKronvex-Presets.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string content = TextOf(data, size);

    // The format has no escape for a quote inside a field: a hand-edited file
    // can hold one (read from an unquoted field), the writer cannot. Such
    // inputs are left out of the round trips below.
    const std::vector<RawPresetRecord> records = ReadPresetRecords(content);
    for (const RawPresetRecord& record : records) {
        if (record.Name.find('"') != std::string::npos || record.DisplayText.find('"') != std::string::npos)
            return 0;
    }
    // The format alone: what it reads, it writes so that it reads back the same.
    const std::string written = PresetsFileContent(records);
    Require(ReadPresetRecords(written) == records, "written records read back as themselves");
    Require(PresetsFileContent(ReadPresetRecords(written)) == written, "written file is stable");

    // The store: load, save, load.
    FakeFileSystem files;
    files.folders.insert(kFolder);
    files.files[kPath].bytes = content;
    PresetStore store(files, PresetsPlace{kPath, "", false});
    Require(store.Load() == PresetsFileStatus::Done, "a readable file loads");
    const std::vector<PresetRecord> loaded = store.Presets();
    Require(store.ListCount() == store.PresetCount(), "one list entry per preset");
    Require(store.SavePresets() == PresetsFileStatus::Done, "the store saves");
    const std::string saved = files.files[kPath].bytes;
    PresetStore again(files, PresetsPlace{kPath, "", false});
    Require(again.Load() == PresetsFileStatus::Done, "the saved file loads");
    Require(again.Presets() == loaded, "load, save, load gives the same presets");
    Require(again.SavePresets() == PresetsFileStatus::Done && files.files[kPath].bytes == saved,
            "a second save writes the same bytes");
    return 0;
}
