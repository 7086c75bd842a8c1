#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

// Who may use a file that a write creates.
enum class NewFileAccess {
    Usual,      // as the user's file-creation mask allows
    OwnerOnly,  // its owner alone; an existing file keeps only its owner's permissions
};

// Replaces the whole content of the file at `path` (UTF-8) so that, whatever
// happens meanwhile (a full disk, a kill, a power cut), the file holds either
// its old or its new content: a new file beside it is written, flushed to disk
// and renamed over it, and every step is checked; on any failure the new file
// is removed and the old one left alone. A symbolic link is followed to the
// file it names. An existing file keeps its permissions and owner; one whose
// owner may not write it, or that this user may not write, is never replaced,
// not even by an administrator, whom the system would let write it.
[[nodiscard]] WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes,
                                              NewFileAccess access = NewFileAccess::Usual);
