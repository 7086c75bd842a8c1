#pragma once

#include "core/file_places.h"

// The folders of this program as the system names them: the program's own
// folder, the per-machine data folders (QStandardPaths, XDG_DATA_DIRS on
// Linux) and the per-user data folder (XDG_DATA_HOME on Linux, the roaming
// application data folder on Windows).
[[nodiscard]] FilePlaces ProgramFilePlaces();
